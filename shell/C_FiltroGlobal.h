#pragma once
// TF_FiltroGlobal: the filter and sort dialog of the browse windows. The user composes a
// selection criterion over the columns of the browse query (buttons insert comparisons,
// connectors and parentheses into the editable text) and chooses the sort columns; OK
// proves the statement against the database and gives
//   "SELECT * FROM ( " + SQL_MAINTABLE + ") X" [" where " criterion] ["/* Clausula ORDER BY */ order by " sort]
// The criterion is read as a restricted condition (U_FiltroCriterio.h): its literals travel
// as parameters PFILTRO_n, listed after the browse query's own parameters in
// ParametersValues; a criterion outside that grammar is refused before anything runs.
// The comparison buttons write a text value quoted, a date as TO_DATE, a number as typed
// and any other value typed for a non-text field quoted, so that a value stays one value.
// CONDICAO_EXTRA comes from code and is joined as it is.
#include "platform/db/Types.h"
#include "platform/ui/Form.h"

#include <QVariant>
#include <memory>
#include <vector>

class QListWidget;
namespace platform::db {
class Query;
}
namespace platform::ui {
class Button;
class CheckBox;
class Memo;
class PageControl;
} // namespace platform::ui

struct TParametroFiltro {
    QVariant Valor;
    QString Nome;
    platform::db::FieldKind Tipo = platform::db::FieldKind::Unknown;
};

class TF_FiltroGlobal : public platform::ui::Form {
public:
    explicit TF_FiltroGlobal(QWidget* owner = nullptr);
    ~TF_FiltroGlobal() override;

    // Shows the dialog (or, with Oculto, runs OK at once; its refusal reaches the caller as
    // the silent abort after the message). Returns ResultCommand after OK, else the browse
    // query's current statement.
    QString Filtro(platform::db::Query& MainTable, bool Oculto);
    bool Aceito() const { return m_aceito; }   // OK was chosen and the statement proved

    QString Expressao(const QString& titulo, const QString& operador);
    QString ExpressaoLike(int opcao);
    QString FormataValorFiltro(const QString& valor);
    QString AjustaOrdenacao() const;

    // Chosen sort entries as a comma list, and back.
    QString OrdemEscolhida() const;
    void DefineOrdemEscolhida(const QString& listaVirgulas);
    QString Criterio() const;
    void DefineCriterio(const QString& texto);

    void B_OKClick();
    void B_CancelaClick();
    void B_adicionaClick();
    void B_RemoveClick();
    void BotaoCriterio(const QString& nome);   // the criterion buttons, by name

    QString SQL_MAINTABLE() const;
    void setSQL_MAINTABLE(const QString& sql);
    QString CONDICAO_EXTRA() const;
    void setCONDICAO_EXTRA(const QString& condicao);
    // Values of the extra condition's own parameters, bound after the list's (same name: this one).
    void setParametrosCondicao(const std::vector<TParametroFiltro>& parametros);
    const std::vector<TParametroFiltro>& ParametersValues() const;

    platform::db::Query& Query1();

private:
    QString campoSelecionado() const;
    platform::db::Query* m_tabela = nullptr;
    QString m_strWhere;
    bool m_aceito = false;
    int m_nParametrosConsulta = 0;
    struct Private;
    std::unique_ptr<Private> d;
};

// The comma-list form of a list of texts (entries with a blank, comma, double quote or
// control character in double quotes, inner quotes doubled), and its reading.
QString TextoVirgulas(const QStringList& itens);
QStringList LeTextoVirgulas(const QString& texto);
