/*
 * Lists a supplier's titles for one company in a read-only, multi-select grid and links the
 * selected rows to the invoice given at construction. Abre keeps its two arguments, so the
 * button's handler can reload the same list after linking. That handler gathers the title keys,
 * hands them to VinculaAdiantamentos, reloads, calls AposVincular and reports an error last.
 */
#include "incoming_invoice/titulos/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"

#include "incoming_invoice/titulos/NotaEntradaTitulos.h"
#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Grid.h"
#include "shell/C_EntryGrid2.h"
#include "shell/U_KORVA.h"

#include <QLayout>

using namespace platform;
namespace ui = platform::ui;

// The data source points at the query, so the query is declared first and destroyed after it.
struct TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::Private {
    db::Query Q_Titulo_Adiantamento;
    db::DataSource DS_Titulo_Adiantamento{&Q_Titulo_Adiantamento};
    ui::Grid* DBGrid1 = nullptr;
    ui::SpeedButton* SpeedButton1 = nullptr;
};

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* owner, double nota)
    : TF_Single_Form(owner, QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento"))
    , m_nota(nota)
    , d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Titulo Adiantamento"));
    d->Q_Titulo_Adiantamento.setSql(nota_entrada::SqlTitulosAdiantamento());
    // The formats are set after each opening, so a reload through Abre applies them again; a
    // column the query does not return is skipped.
    d->Q_Titulo_Adiantamento.afterOpen = [this](db::Dataset&) {
        for (const char* c : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
            if (db::Field* f = d->Q_Titulo_Adiantamento.findField(QString::fromLatin1(c))) f->displayFormat = QStringLiteral(",0.00");
    };
    d->SpeedButton1 = BotaoBarra(barra(), QStringLiteral("SpeedButton1"), QStringLiteral("Adiciona no Vencimento"), QString());
    d->DBGrid1 = new ui::Grid(Cliente(), QStringLiteral("DBGrid1"));
    d->DBGrid1->setDataSource(&d->DS_Titulo_Adiantamento);
    d->DBGrid1->setReadOnly(true);
    d->DBGrid1->setMultiSelect(true);
    const std::pair<const char*, const char*> colunas[] = {
        {"CODIGO_EMPRESA", "Empresa"}, {"DATA_EMISSAO", "Data Emissão"}, {"NUMERO_TITULO", "Número Título"},
        {"DESCRICAO_ORIGEM", "Origem"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor Título"},
        {"VALOR_ABERTO", "Valor Aberto"}, {"RESSARCIMENTO_ABERTO", "Ressarcimento em Aberto"},
        {"DATA_BAIXA", "Data Liquidação"}, {"CODIGO_FORNECEDOR", "Fornecedor"}, {"RAZAO_SOCIAL_FORNECEDOR", "Razão Social"}};
    for (const auto& [campo, titulo] : colunas) d->DBGrid1->addColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo));
    d->DBGrid1->onTitleClick = [this](ui::GridColumn& c) { CliqueTituloGrid(*d->DBGrid1, c); };
    Cliente()->layout()->addWidget(d->DBGrid1);
    AoClicar(d->SpeedButton1, this, [this] { SpeedButton1Click(); });
    finishCreate();
}

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::~TF_Nota_Entrada_Detalhe_Titulo_Adiantamento()
{
    // Members are destroyed after this body ends, so the query and the data source still exist
    // while runDestroy works.
    runDestroy();
}

db::Query& TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::Q_Titulo_Adiantamento() { return d->Q_Titulo_Adiantamento; }

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::Abre(const QString& cgcFornecedor, const QVariant& empresa)
{
    // SpeedButton1Click passes these same members back by reference; the assignments then copy
    // each onto itself, which leaves QString and QVariant unchanged.
    m_cgc = cgcFornecedor;
    m_empresa = empresa;
    d->Q_Titulo_Adiantamento.close();
    d->Q_Titulo_Adiantamento.paramByName(QStringLiteral("CGC_FORNECEDOR")).setAsString(cgcFornecedor);
    d->Q_Titulo_Adiantamento.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(empresa);
    d->Q_Titulo_Adiantamento.open();
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::SpeedButton1Click()
{
    QList<qint64> escolhidos;
    d->DBGrid1->forEachSelectedRow([&] {
        // The key is read from the query's current record, so this relies on the grid placing the
        // query on each selected row. A double holds whole numbers exactly up to 2^53, so keys
        // below that survive the conversion.
        escolhidos << qint64(d->Q_Titulo_Adiantamento.fieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR")).asFloat());
    });
    if (escolhidos.isEmpty()) {
        ui::dialogs().error(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"));
        ui::focusControl(d->DBGrid1);
        // The abort leaves the handler, so an empty list never reaches VinculaAdiantamentos.
        db::abort();
    }
    db::Connection& conn = db::mainConnection();
    const QString erro = nota_entrada::VinculaAdiantamentos(conn, qint64(m_nota), escolhidos);
    // The reload and the callback come before the error test: the abort below would skip them, and
    // both lists should show what the database holds even when an error text came back.
    Abre(m_cgc, m_empresa);
    if (AposVincular) AposVincular();
    if (!erro.isEmpty()) {
        ui::dialogs().error(erro);
        db::abort();
    }
}
