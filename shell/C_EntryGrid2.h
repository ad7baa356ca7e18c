#pragma once
// TF_EntryGrid2: the base of the browse windows. A derived window sets MainTable (its SQL
// complete before the window is shown), a grid reference for the listing (Grid() for a plain
// data grid, cxGridTV() or cxGridBandTV() for views) and binds B_Novo, B_AlteraClick and
// B_ExcluiClick. The base reads the user's rights when shown (the rights are those of the
// window "T" + name(), made current in the session package), opens MainTable, filters and
// sorts it through TF_FiltroGlobal (the SQL wrapped around SQL_INICIAL_Filtro), sorts by a
// title click between the markers, prints the grid as a listing and reloads one row.
#include "platform/ui/Form.h"
#include "shell/C_Comum.h"
#include "shell/C_EntryGridComum.h"
#include "shell/C_FiltroGlobal.h"

#include <QStringList>

#include <memory>

class QMenu;
namespace platform::db {
class Query;
}
namespace platform::report {
class Report;
}
namespace platform::ui {
class Grid;
class GridColumn;
} // namespace platform::ui

class TF_EntryGrid2 : public platform::ui::Form, public TF_EntryGridBotoes {
public:
    explicit TF_EntryGrid2(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_EntryGrid2"));
    ~TF_EntryGrid2() override;   // derived windows call runDestroy() in their destructor

    void SetMaintableFiltro(platform::db::Query* Query);
    QString GetCriterioFiltro() const;
    QString GetSQLPrincipal() const;
    // The hidden filter with an extra condition; `Valores` binds the condition's own
    // parameters (":VALOR_PESQUISA"), next to the list's.
    void AplicaFiltro(const QString& Condicao, const std::vector<TParametroFiltro>& Valores = {});
    void AtualizaValueFields(const QString& pChaveUnica);

    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    void B_FiltroClick();
    // The listing of the grid; a window with a report of its own replaces it.
    virtual void B_PrintClick();
    void B_SairClick();
    void Novo1Click();
    void Altera1Click();
    void Exclui1Click();
    void Filtro1Click();
    void Imprime1Click();
    void Sair1Click();
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void OnCliqueTitulo(platform::ui::GridColumn& Column);
    // The window whose rights the session package answers (default "T" + name()).
    virtual QString JanelaDireitos() const;

    QString ULTIMO_CRITERIO_Filtro() const;
    void setULTIMO_CRITERIO_Filtro(const QString& criterio);
    QString ULTIMO_ORDER_BY_Filtro() const;
    void setULTIMO_ORDER_BY_Filtro(const QString& ordem);
    QString ULTIMA_CONDICAO_EXTRA() const;
    platform::db::Query* MainTableFiltro() const;

protected:
    platform::db::Query* MainTable() const;
    void setSQL_INICIAL_Filtro(const QString& sql);
    bool NO_Insert() const;
    bool NO_Update() const;
    bool NO_Delete() const;
    void setMainTable(platform::db::Query* tabela);
    using TF_EntryGridBotoes::barra;
    platform::ui::Grid*& Grid();
    platform::ui::Grid*& cxGridTV();
    platform::ui::Grid*& cxGridBandTV();
    platform::ui::MenuItem* Permisses1() const;

private:
    void filtra(bool oculto, const QString& condicao, const std::vector<TParametroFiltro>& valores = {});
    struct Private;
    std::unique_ptr<Private> d;
};

// The title-click sort for grids of windows that are not browse windows: always ascending.
void CliqueTituloGrid(platform::ui::Grid& Grid, platform::ui::GridColumn& Column);

// Shows the listing of a grid ("Listagem " + caption as its title) in the preview and
// reports the columns that did not fit the page. Shared by the browse windows.
void ImprimeListagemGrade(platform::ui::Grid* plana, platform::ui::Grid* tabela, platform::ui::Grid* bandas,
                          const QString& titulo, bool variante5);
