#pragma once
// TF_EntryGrid5: the variant-5 browse window. It owns MainTable (cached updates, update
// object UPD_MainTable, data source DS_MainTable): a derived window sets its SQL and
// update statements, its grid reference for the listing (Grid, cxGridTV or cxGridBandTV)
// and binds B_NovoClick, B_AlteraClick and B_ExcluiClick. The buttons follow the rights
// and whether MainTable has rows (Ativa_Desativa_Botoes, after every open, post and
// delete); the filter is the criteria grid TF_FiltroGlobal2, whose criteria stay in
// Q_Criterio_Filtro2 from showing to closing.
#include "platform/ui/Form.h"
#include "shell/C_Comum.h"
#include "shell/C_EntryGridComum.h"

#include <QStringList>
#include <memory>

class QMenu;
namespace platform::db {
class DataSource;
class MemTable;
class Query;
class UpdateSql;
} // namespace platform::db
namespace platform::report {
class Report;
}
namespace platform::ui {
class Grid;
class GridColumn;
class LanguageTable;
} // namespace platform::ui

class TF_EntryGrid5 : public platform::ui::Form, public TF_EntryGridBotoes {
public:
    explicit TF_EntryGrid5(QWidget* owner = nullptr, const QString& name = QStringLiteral("F_EntryGrid5"));
    ~TF_EntryGrid5() override;   // derived windows call runDestroy() in their destructor

    virtual void B_NovoClick() {}
    virtual void B_AlteraClick() {}
    virtual void B_ExcluiClick() {}
    void B_FiltroClick();
    void B_PrintClick();
    void B_LocalizaClick();
    void B_SairClick();
    void FormCreate();
    void FormShow();
    void FormClose(platform::ui::CloseAction& Action);
    void FormDestroy();
    void Ativa_Desativa_Botoes();
    void CliqueTitulo(platform::ui::GridColumn& Column);
    void CliqueTituloCxGrid(platform::ui::Grid& pGrid, platform::ui::GridColumn* Column);
    virtual QString JanelaDireitos() const;   // default "T" + name()

    platform::db::Query* MainTable() const;
    platform::db::MemTable& Q_Criterio_Filtro2();

protected:
    platform::db::UpdateSql& UPD_MainTable();
    platform::db::DataSource& DS_MainTable();
    using TF_EntryGridBotoes::barra;
    platform::ui::Grid*& Grid();
    platform::ui::Grid*& cxGridTV();
    platform::ui::Grid*& cxGridBandTV();
    platform::ui::SpeedButton* B_Localiza() const;

private:
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    struct Private;
    std::unique_ptr<Private> d;
};
