/*
 * Builds the list window over korva_fin.banco and holds the one query that both the list and its
 * record editor work on. The constructor derives the INSERT and the UPDATE from a single list of
 * columns, then hooks the defaults and the pre-save corrections to the query. The buttons hand
 * that query to the editor, which is created during OnCreate and has to go before the query does.
 * The registration at the end runs the window modally and swaps F_Banco around it.
 */
#include "boletos/U_Banco.h"

#include "boletos/U_Banco_Detalhe.h"
#include "platform/db/UpdateSql.h"
#include "shell/JanelasCadastro.h"
#include "platform/ui/Grid.h"

#include <QLayout>

using namespace platform;
namespace ui = platform::ui;

TF_Banco* F_Banco = nullptr;

namespace {
// The columns the register writes (the rest of the row belongs to other windows).
const QStringList kColunasGravadas = {
    "CODIGO_BANCO", "NOME", "HOME_PAGE", "BANCO_CORRESPONDENTE", "REMESSA_PAGAMENTO_ELETRONICO", "RETORNO_PAGAMENTO_ELETRONICO",
    "TIPO_NUMERACAO_BOLETO", "NUMERO_DOCUMENTO_BOLETO", "LEIAUTE_PAGFOR", "CODIGO_ISPB", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR",
    "DENSIDADE_GRAVACAO_PAGFOR", "NUMERO_INICIAL_REMESSA_PAGFOR", "QUANTIDADE_LINHAS", "LARGURA", "IMPRESSAO_OITAVOS",
    "QUANTIDADE_CHEQUES", "ANO_QUANTIDADE_CASAS", "DESCRICAO_VENCIMENTO", "DIGITO_IMPRESSORA_CHEQUE"};

// Where the fields of a cheque print: a line and a column each, and the columns of the
// second and third cheque of a sheet (the due date has no twins).
QStringList colunasCheque()
{
    // Gives 26 names: 7 fields with a line and a column make 14, and 6 fields on 2 further cheques
    // make 12, such as COLUNA_VALOR_CHEQUE2. The same list feeds the SQL and the zero defaults, so
    // a name added here must exist in the table.
    QStringList r;
    for (const char* p : {"VALOR", "EXTENSO1", "EXTENSO2", "NOMINAL", "DATA", "ANO", "VENCIMENTO"})
        r << QStringLiteral("LINHA_%1").arg(QLatin1String(p)) << QStringLiteral("COLUNA_%1").arg(QLatin1String(p));
    for (const char* cheque : {"CHEQUE2", "CHEQUE3"})
        for (const char* p : {"VALOR", "EXTENSO1", "EXTENSO2", "NOMINAL", "DATA", "ANO"})
            r << QStringLiteral("COLUNA_%1_%2").arg(QLatin1String(p), QLatin1String(cheque));
    return r;
}
} // namespace

// DS_Banco takes the address of Q_Banco, so Q_Banco has to stay declared before it.
struct TF_Banco::Private {
    ui::Grid* DBGrid1 = nullptr;
    TF_Banco_Detalhe* F_Banco_Detalhe = nullptr;   // owned by the window
    db::Query Q_Banco;
    db::UpdateSql Upd_Banco;
    db::DataSource DS_Banco{&Q_Banco};
};

TF_Banco::TF_Banco(QWidget* owner) : TF_EntryGrid2(owner, QStringLiteral("F_Banco")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Bancos"));
    d->Q_Banco.setSql(QStringLiteral("SELECT * FROM (SELECT /*PRG# 3466*/ B.* FROM korva_fin.banco B) X ORDER BY CODIGO_BANCO"));
    const QStringList gravadas = kColunasGravadas + colunasCheque();
    QStringList valores, sets;
    for (const QString& c : gravadas) {
        // The expression goes into both the INSERT and the UPDATE, so a null first remittance
        // number is written as 1 on either path.
        const QString v = c == QLatin1String("NUMERO_INICIAL_REMESSA_PAGFOR") ? QStringLiteral("NVL(:%1, 1)").arg(c) : QLatin1Char(':') + c;
        valores << v;
        sets << QStringLiteral("%1 = %2").arg(c, v);
    }
    d->Upd_Banco.insertSQL().setText(QStringLiteral("INSERT INTO korva_fin.banco /*PRG# 3466*/ (%1) VALUES (%2)")
                                      .arg(gravadas.join(QStringLiteral(", ")), valores.join(QStringLiteral(", "))));
    // SET writes CODIGO_BANCO too, so the row is looked up by the separate :OLD_ parameter and not
    // by the new code.
    d->Upd_Banco.modifySQL().setText(QStringLiteral("UPDATE korva_fin.banco /*PRG# 3466*/ SET %1 WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO")
                                      .arg(sets.join(QStringLiteral(", "))));
    d->Upd_Banco.deleteSQL().setText(QStringLiteral("DELETE FROM korva_fin.banco /*PRG# 3466*/ WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO"));
    d->Q_Banco.setUpdateObject(&d->Upd_Banco);
    d->Q_Banco.setCachedUpdates(true);
    d->Q_Banco.afterInsert = [this](db::Dataset&) { Q_BancoAfterInsert(); };
    d->Q_Banco.beforePost = [this](db::Dataset&) { Q_BancoBeforePost(); };

    d->DBGrid1 = new ui::Grid(Cliente(), QStringLiteral("DBGrid1"));
    d->DBGrid1->setDataSource(&d->DS_Banco);
    d->DBGrid1->setReadOnly(true);
    d->DBGrid1->addColumn(QStringLiteral("CODIGO_BANCO"), QStringLiteral("Código"));
    d->DBGrid1->addColumn(QStringLiteral("NOME"), QStringLiteral("Nome"));
    d->DBGrid1->addColumn(QStringLiteral("HOME_PAGE"), QStringLiteral("Home Page"));
    d->DBGrid1->onDblClick = [this] { B_AlteraClick(); };
    d->DBGrid1->onTitleClick = [this](ui::GridColumn& c) { OnCliqueTitulo(c); };
    Cliente()->layout()->addWidget(d->DBGrid1);
    Grid() = d->DBGrid1;

    // The handler already in OnCreate is copied and run first; a plain assignment would drop it.
    const auto criacao = OnCreate;
    OnCreate = [this, criacao] {
        if (criacao) criacao();
        setMainTable(&d->Q_Banco);
        d->F_Banco_Detalhe = new TF_Banco_Detalhe(this, *this);
    };
    finishCreate();
}

TF_Banco::~TF_Banco()
{
    // The editor's controls point at d's data source, so it is deleted in this body, before d is
    // released.
    runDestroy();
    delete d->F_Banco_Detalhe;
    d->F_Banco_Detalhe = nullptr;
    if (F_Banco == this) F_Banco = nullptr;
}

// Valid once OnCreate has run; until then the pointer is null.
TF_Banco_Detalhe& TF_Banco::Detalhe() const { return *d->F_Banco_Detalhe; }

db::Query& TF_Banco::Q_Banco() { return d->Q_Banco; }

db::DataSource& TF_Banco::DS_Banco() { return d->DS_Banco; }

void TF_Banco::B_NovoClick()
{
    d->F_Banco_Detalhe->NovoRegistro(d->Q_Banco);
}

// Also reached by a double click in the grid, where a closed or empty list must do nothing.
void TF_Banco::B_AlteraClick()
{
    if (!d->Q_Banco.active() || d->Q_Banco.isEmpty()) return;
    d->F_Banco_Detalhe->AlteraRegistro(d->Q_Banco);
}

void TF_Banco::B_ExcluiClick()
{
    if (!d->Q_Banco.active() || d->Q_Banco.isEmpty()) return;
    d->F_Banco_Detalhe->ExcluiRegistro(d->Q_Banco);
}

void TF_Banco::Q_BancoAfterInsert()
{
    auto poe = [this](const char* c, const QVariant& v) { d->Q_Banco.fieldByName(QString::fromLatin1(c)).setValue(v); };
    poe("BANCO_CORRESPONDENTE", 0);
    poe("TIPO_NUMERACAO_BOLETO", QStringLiteral("B"));
    poe("NUMERO_DOCUMENTO_BOLETO", QStringLiteral("T"));
    for (const char* c : {"QUANTIDADE_LINHAS", "LARGURA", "IMPRESSAO_OITAVOS", "QUANTIDADE_CHEQUES"}) poe(c, 0);
    // Must run on a freshly inserted row: it overwrites the 26 print positions without looking at
    // their values.
    for (const QString& c : colunasCheque()) d->Q_Banco.fieldByName(c).setValue(0);
    poe("ANO_QUANTIDADE_CASAS", 4);
    poe("DESCRICAO_VENCIMENTO", QStringLiteral("BOM PARA "));
    poe("LEIAUTE_PAGFOR", QStringLiteral("CNAB 240"));
    poe("NUMERO_INICIAL_REMESSA_PAGFOR", 1);
}

void TF_Banco::Q_BancoBeforePost()
{
    // Null, 0, -3 and 0.5 become 1, while 7 stays 7.
    db::Field& f = d->Q_Banco.fieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"));
    if (f.isNull() || f.asFloat() < 1) f.setAsFloat(1);
    // The file settings are kept in lower case.
    for (const char* c : {"RETORNO_PAGAMENTO_ELETRONICO", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "DENSIDADE_GRAVACAO_PAGFOR"}) {
        db::Field& t = d->Q_Banco.fieldByName(QString::fromLatin1(c));
        // Written only when the case differs, so a value already in lower case is not touched.
        if (!t.isNull() && t.asString() != t.asString().toLower()) t.setAsString(t.asString().toLower());
    }
}

void RegistraCadastroBancos()
{
    RegistraJanelaCadastro(CadastroBancos, [](QWidget* dono) {
        // Known as F_Banco while it shows; a bank added there is found by the caller's next
        // search or exit.
        TF_Banco banco(dono);
        // Keeping the former pointer lets a nested opening work: with A shown, opening B sets
        // F_Banco to B and closing it brings A back. The catch does the same before passing the
        // exception on.
        TF_Banco* anterior = F_Banco;
        F_Banco = &banco;
        try {
            banco.showModal();
        } catch (...) {
            F_Banco = anterior;
            throw;
        }
        F_Banco = anterior;
    });
}
