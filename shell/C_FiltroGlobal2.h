#pragma once
// TF_FiltroGlobal2: the criteria-grid filter dialog. Each row of Q_Criterio (CONECTOR,
// CAMPO, OPERADOR, VALOR1, VALOR2) is one criterion. On OK the criteria become the lines
// after "/* Clausula WHERE */" of the browse query's statement (before its sort part),
// every value a typed parameter of its own (CRITERIO_n: text, or a date read as
// dd/mm/yyyy for date fields); they are proved with "AND 1 = 0" and, when the database
// accepts them, the browse query is reopened with them and OK is true.
#include "platform/ui/Form.h"

#include <functional>

#include <QVariant>
#include <memory>
#include <vector>

namespace platform::db {
class DataSource;
class MemTable;
class Query;
} // namespace platform::db
namespace platform::ui {
class Grid;
class Panel;
class SpeedButton;
} // namespace platform::ui

class TF_FiltroGlobal2 : public platform::ui::Form {
public:
    explicit TF_FiltroGlobal2(QWidget* owner = nullptr);
    ~TF_FiltroGlobal2() override;

    void Filtro(platform::db::Query& MTable);
    void B_OKClick();
    void B_CancelaClick();

    static const QStringList& Operadores();   // the sorted operator list
    void setCamposDisponiveis(const QStringList& campos);   // the field list of DBComboBox1
    bool OK() const;

    platform::db::MemTable& Q_Criterio();

private:
    struct Parametro {
        QString nome;
        QVariant valor;
        bool data = false;
    };
    bool montaCondicao(platform::db::Query& tabela, QStringList& condicao, std::vector<Parametro>& parametros);
    // Proves the condition on QryTeste with no row asked for ("AND 1 = 0", or "WHERE 1 = 0"
    // without criteria); liga binds the browse query's and the criteria's values. Any
    // failure counts as a refusal.
    bool TestaCriterio(const QStringList& condicao, bool comCriterios,
                       const std::function<void(platform::db::Query&)>& liga);
    QString CampoDefault;
    std::vector<QVariant> ParametersValues;
    bool m_aceito = false;
    struct Private;
    std::unique_ptr<Private> d;
};

// Copies every row of one criteria table into another, emptied first.
void CopiaCriterios(platform::db::MemTable& origem, platform::db::MemTable& destino);
// A criteria table of the layout CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2.
void DefineTabelaCriterios(platform::db::MemTable& tabela);
