/*
 * Builds a read-only window that lists the payable titles of one entry invoice. The caller sets
 * the invoice number first; showing the window runs FormShowVencimentos, which closes and reopens
 * the query, and the query's own hooks then bind the number and format the money columns. Query,
 * data source and grid pointer sit together in Private, so the grid reads from the same query that
 * the window reopens.
 */
#include "payables/janelas/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"
#include "payables/ApoioJanelas.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Grid.h"

#include <QLayout>

using namespace platform;
namespace ui = platform::ui;

struct TF_Titulo_Pagar_Vencimentos_Notas_Entrada::Private {
    db::Query Q_VencimentosNotaEntrada;
    // Takes the query's address, so the query must stay declared above it: members are built in
    // this order and destroyed in reverse, which removes the data source first.
    db::DataSource DS_VencimentosNotaEntrada{&Q_VencimentosNotaEntrada};
    ui::Grid* DBGrid1 = nullptr;
    int pb_Sequencial_Nota_Entrada = 0;
};

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::setPb_Sequencial_Nota_Entrada(int v) { d->pb_Sequencial_Nota_Entrada = v; }

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::TF_Titulo_Pagar_Vencimentos_Notas_Entrada(QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Vencimentos da Nota de Entrada"));
    const QString colunas = QStringLiteral(
        "CASE T.ORIGEM WHEN 'M' THEN 'Notas de Entradas' WHEN 'T' THEN 'Contatos' WHEN 'A' THEN 'Adiantamentos'"
        " WHEN 'D' THEN 'Outras Despesas' WHEN 'P' THEN 'Previsões' WHEN 'C' THEN 'Acadêmico' WHEN 'O' THEN 'Conversão'"
        " WHEN 'L' THEN 'Folha de Pagamento' END ORIGEM,"
        " T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE, E.DESCRICAO, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.VALOR,"
        " KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR, SYSDATE) VALOR_ABERTO,"
        " KORVA_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_LIQUIDADO");
    // arg(colunas) fills both %1 marks, so the two halves of the UNION select the same columns.
    // NOT EXISTS keeps the halves exclusive: one VENCIMENTOS_NOTA row is enough for the invoice to
    // get its titles only through such rows. UNION also merges identical rows. ORDER BY 6, 7
    // counts columns, DATA_EMISSAO being the sixth and DATA_VENCIMENTO the seventh, so a column
    // added before them shifts the order.
    d->Q_VencimentosNotaEntrada.setSql(QStringLiteral(
        "SELECT /* PRG #7927 */ %1 FROM KORVA_FIN.TITULO_PAGAR T"
        " LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
        " AND NOT EXISTS (SELECT 1 FROM KORVA_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"
        " UNION"
        " SELECT %1 FROM KORVA_MAT.VENCIMENTOS_NOTA V JOIN KORVA_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR"
        " LEFT JOIN KORVA_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
        " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA ORDER BY 6, 7").arg(colunas));
    d->Q_VencimentosNotaEntrada.beforeOpen = [this](db::Dataset&) {
        // Read when the query opens, not when the window is built, so a number set after
        // construction still counts.
        d->Q_VencimentosNotaEntrada.paramByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")).setAsInteger(d->pb_Sequencial_Nota_Entrada);
    };
    d->Q_VencimentosNotaEntrada.afterOpen = [this](db::Dataset&) {
        for (const char* c : {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"})
            d->Q_VencimentosNotaEntrada.fieldByName(QString::fromLatin1(c)).displayFormat = QStringLiteral(",0.00");
    };
    d->DBGrid1 = new ui::Grid(Cliente(), QStringLiteral("DBGrid1"));
    d->DBGrid1->setDataSource(&d->DS_VencimentosNotaEntrada);
    d->DBGrid1->setReadOnly(true);
    const char* const colunasGrade[][2] = {{"ORIGEM", "Origem"}, {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"DESCRICAO", "Espécie"},
                                           {"NUMERO_TITULO", "Número Título"}, {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"},
                                           {"VALOR", "Valor"}, {"VALOR_ABERTO", "Aberto"}, {"VALOR_LIQUIDADO", "Liquidado"}};
    for (const auto& c : colunasGrade) d->DBGrid1->addColumn(QString::fromLatin1(c[0]), QString::fromUtf8(c[1]));
    payables::apoio::alinhaValores(d->DBGrid1);
    Cliente()->layout()->addWidget(d->DBGrid1);
    OnShow = [this] { FormShowVencimentos(); };
    finishCreate();
}

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::~TF_Titulo_Pagar_Vencimentos_Notas_Entrada()
{
    // Runs while d still exists: members are destroyed only after this body ends.
    runDestroy();
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::FormShowVencimentos()
{
    FormShow();
    // Closing first makes a second show run the SQL again with the number then set.
    d->Q_VencimentosNotaEntrada.close();
    d->Q_VencimentosNotaEntrada.open();
}

db::Query& TF_Titulo_Pagar_Vencimentos_Notas_Entrada::Q_VencimentosNotaEntrada()
{
    return d->Q_VencimentosNotaEntrada;
}
