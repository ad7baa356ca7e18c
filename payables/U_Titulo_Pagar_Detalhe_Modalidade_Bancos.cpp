// The bank lookups of the payment-modality editor: the bank searches of every bank edit
// (button and F3), the payee-bank exits of the account pages, the Citibank branch, the
// payment-code searches and the clear buttons of the tax pages.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_p.h"

#include "payables/regras/DespachoModalidade.h"

#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"
#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/JanelasCadastro.h"
#include "shell/U_KORVA.h"

#include <QApplication>
#include <QBoxLayout>
#include <QLabel>
#include <QPalette>
#include <functional>

using namespace platform;
using platform::db::Dataset;
using platform::db::Field;

namespace {

// How a payee-bank edit of an account page fills BANCO_CREDITO when it is left.
enum class Saida {
    Nenhuma,            // no exit of its own
    Consulta,           // the bank's name, empty when there is none
    ConsultaComCodigo,  // the same, only for a code other than null and 0
    Rastreamento,       // the same, and the DDA panel for banks other than Bradesco
    PorCampo,           // the name while the field holds a code, else empty
    PorCampoBB,         // the same, an empty code keeps the name, bank 1 clears the clearing code
    PorCampoBradesco,   // the same, then "Banco não encontrado. Verifique!" without a name
};

// The payee-bank edits the window creates on the account pages of the tabs.
struct BancoCredito {
    // Name of an existing tab sheet. MontaPesquisasBanco adds the label, the edit and the button
    // to that sheet's layout, so the sheet must be built and must have a layout before this table
    // is walked.
    const char* pagina;
    const char* edit;
    const char* busca;
    // Used twice: when the edit is created, to decide whether it gets an exit handler at all, and
    // again in BancoFavorecidoExit, to choose the branch that runs.
    Saida saida;
};
// Each row becomes one edit, all bound to CODIGO_BANCO_FORNECEDOR. The edit names must stay
// unique, because BancoFavorecidoExit finds a row again by the object name of the edit being left.
const BancoCredito kBancosCredito[] = {
    {"TabCreditoCCBB", "dbeCodBancoForn", "psqBancoBB1", Saida::PorCampoBB},
    {"TabCreditoCCSantander", "dbeCodBancoFornSantander", "psqBancoSantander1", Saida::PorCampo},
    {"TabSheet_cc", "DBEdit19", "SpeedButton2", Saida::Consulta},
    {"TabSheet_doc", "DBEdit26", "SpeedButton3", Saida::Nenhuma},
    {"TabDDA", "DBEdit115", "SpeedButton4", Saida::Rastreamento},
    {"TabCreditoCCBradesco", "dbeCodBancoFornBradesco", "psqBancoBradesco", Saida::PorCampoBradesco},
    {"TabCreditoCCItau", "dbeCodBancoFornItau", "psqBancoItau1", Saida::PorCampo},
    {"TabCreditoCCReal", "dbeCodBancoFornReal", "psqBancoReal1", Saida::PorCampo},
    {"TabSheet1", "DBEdit6", "SpeedButton8", Saida::ConsultaComCodigo},
    {"TabCreditoCCUnb", "dbeCodBancoFornUnb", "psqBancoUnb1", Saida::PorCampo},
    {"TabCreditoCCCtb", "dbeCodBancoFornCtb", "psqBancoCtb1", Saida::PorCampo},
};

// Search buttons of the bank edits the window already has: the paying bank, the account
// pages of Banrisul, Sofisa and Sicoob, and the boleto pages (with their register button).
struct BuscaBanco {
    const char* edit;
    // A button of this name that already exists is reused; otherwise one is created beside the
    // edit.
    const char* busca;
    const char* cadastro;   // "" none
};
// These edits are required to exist already; only their buttons may be missing. The exits of these
// edits are not set from this table, so a new row here gets a search and nothing more.
const BuscaBanco kBuscas[] = {
    {"DBEdit2", "SpeedButton6", "SpeedButton7"},
    {"edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", ""},
    {"edtSofisaBancoFornecedor", "btnSofisaBancoFornecedor", ""},
    {"DBEdit156", "SpeedButton29", ""},
    {"dbtCodBancoFornBB", "psqBancoBB", "cadBanco"},
    {"dbtCodBancoFornSantander", "psqBancoSantander", "SpeedButton14"},
    {"edtBanrisulBancoFornecedorTT", "btnBanrisulBancoTT", "SpeedButton35"},
    {"edBanco", "B_Banco_Pagfor", "SpeedButton5"},
    {"dbtCodBancoFornBradesco", "psqBancoBradesco1", "SpeedButton25"},
    {"dbtCodBancoFornItau", "psqBancoItau", "SpeedButton21"},
    {"dbtCodBancoFornReal", "psqBancoReal", "SpeedButton15"},
    {"DBEdit13", "SpeedButton10", "SpeedButton11"},
    {"dbtCodBancoFornUnb", "psqBancoUnb", "SpeedButton17"},
    {"edtSofisaBancoFornecedorTT", "btnSofisaBancoTT", "SpeedButton36"},
    {"dbtCodBancoFornCtb", "psqBancoCtb", "SpeedButton19"},
    {"DBEdtCodBancoFornSicoob", "SpBBancoFornSicoob", "SpeedButton31"},
};

// The payment-code edits of the tax pages and their search buttons.
const QPair<const char*, const char*> kBuscasPagamento[] = {
    {"DBEdit11", "SpeedButton9"},
    {"dbtCodigoPagamentoItau", "psqCodigoPagamentoItau"},
    {"dbtCodigoPagamentoBradesco", "psqCodigoPagamentoBradesco"},
    {"Edt_CodigoPagamentoSicoob", "SpBCodigoPagamentoSicoob"},
    {"edtSofisaTributoCodPagamento", "btnSofisaTributoCodPagamento"},
    {"edtBanrisulTributoCodPagamento", "btnBanrisulTributoCodPagamento"},
};

// Clear buttons of the tax-with-barcode pages: page, barcode edit, its button, the four
// typed-line blocks and their button.
struct LimpaTributo {
    const char* pagina;
    const char* codigo;
    const char* limpaCodigo;
    // Listed in typing order. The button that clears the line is placed after the last one, so the
    // fourth entry also fixes where that button appears.
    const char* blocos[4];
    const char* limpaLinha;
};
// The five banks share one pair of click handlers in MontaPesquisasBanco. Adding a page means
// adding a row with a barcode edit and exactly four block edits that exist by the time that method
// runs.
const LimpaTributo kLimpaTributos[] = {
    {"TabContasTributosComCodigoBarrasSantander", "edtCodBarraSantanderCtaTriComCodigoBarra", "SpeedButton24",
     {"edtLinDig1SantanderCtaTriComCodigoBarra", "edtLinDig2SantanderCtaTriComCodigoBarra",
      "edtLinDig3SantanderCtaTriComCodigoBarra", "edtLinDig4SantanderCtaTriComCodigoBarra"},
     "SpeedButton28"},
    {"tabBanrisulContasTributosComCodigoBarras", "EdtCodBarraBanrisulCtaTriComCodigoBarra", "SpeedButton39",
     {"EdtLinDig1BanrisulCtaTriComCodigoBarra", "edtLinDig2BanrisulCtaTriComCodigoBarra",
      "edtLinDig3BanrisulCtaTriComCodigoBarra", "edtLinDig4BanrisulCtaTriComCodigoBarra"},
     "btnBanrisulCodBrrasLimpaLinhaDigitavel"},
    {"TabContasTributosComCodigoBarras", "edtCodBarraBradescoCtaTriComCodigoBarra", "SpeedButton27",
     {"edtLinDig1BradescoCtaTriComCodigoBarra", "edtLinDig2BradescoCtaTriComCodigoBarra",
      "edtLinDig3BradescoCtaTriComCodigoBarra", "edtLinDig4BradescoCtaTriComCodigoBarra"},
     "SpeedButton13"},
    {"TbSContasTributosComCodigoBarrasSicoob", "EdtCodBarraSicoobCtaTriComCodigoBarra", "SpeedButton30",
     {"EdtLinDig1SicoobCtaTriComCodigoBarra", "EdtLinDig2SicoobCtaTriComCodigoBarra",
      "EdtLinDig3SicoobCtaTriComCodigoBarra", "EdtLinDig4SicoobCtaTriComCodigoBarra"},
     "SpeedButton32"},
    {"tabSofisaContasTributosComCodigoBarras", "EdtCodBarraSofisaCtaTriComCodigoBarra",
     "btnCodBarraSofisaCtaTriComCodigoBarra",
     {"EdtLinDig1SofisaCtaTriComCodigoBarra", "EdtLinDig2SofisaCtaTriComCodigoBarra",
      "EdtLinDig3SofisaCtaTriComCodigoBarra", "EdtLinDig4SofisaCtaTriComCodigoBarra"},
     "btnSofisaCodBrrasLimpaLinhaDigitavel"},
};

// Creates a button as a sibling of `edit` and returns it without any click handler. In a box
// layout it goes straight after the edit, in another layout it goes at the end, and without a
// layout it is only parented. The edit must already be in the layout: indexOf gives -1 for a
// widget it does not hold, and -1 + 1 would put the button first.
ui::SpeedButton* botaoAoLado(QWidget* edit, const QString& nome, const QString& legenda, const QString& dica)
{
    QWidget* pai = edit->parentWidget();
    auto* b = new ui::SpeedButton(pai, nome, legenda);
    b->setToolTip(dica);
    if (auto* l = qobject_cast<QBoxLayout*>(pai->layout()))
        l->insertWidget(l->indexOf(edit) + 1, b);
    else if (pai->layout())
        pai->layout()->addWidget(b);
    return b;
}

// Name of a bank in the register by its code. The code is converted to a number, so a null would
// be looked up as 0; callers test for an empty code before they come here.
QVariant nomeDoBanco(const QVariant& codigo)
{
    return BuscaValor(QStringLiteral("korva_fin.banco"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), {},
                      codigo.toDouble());
}

// A search can come back empty in two ways: an invalid QVariant, as when there is no dialog, or a
// database null. Both count as "nothing chosen", and callers then leave the instruction untouched.
bool escolhido(const QVariant& v) { return v.isValid() && !db::isNull(v); }

// The shared search dialog on a statement: column `resultado` of the chosen row, null when
// cancelled (or when the program has no dialog). `parametros` binds the statement's own values.
QVariant escolheEm(const QString& sql, int resultado, bool palavra,
                   const std::function<void(db::Query&)>& parametros = {})
{
    // An invalid value is what escolhido() rejects, so a program without the dialog behaves as if
    // the user had cancelled.
    if (!F_PesquisaGlobal)
        return {};
    // The statement is set before `parametros` runs, because the callback looks its parameters up
    // by name in this same query.
    F_PesquisaGlobal->Query().setSql(sql);
    if (parametros)
        parametros(F_PesquisaGlobal->Query());
    // Columns are counted from 1. The bank search selects the name and then the code and passes 2
    // to get the code; the payment-code search selects the code first and passes 1.
    F_PesquisaGlobal->setResultField(resultado);
    // True goes with the statements that contain :WordSearch, the text typed by the user; the
    // fixed lists pass false.
    F_PesquisaGlobal->setWordSearch(palavra);
    return F_PesquisaGlobal->Open();
}

} // namespace

// The instruction is reached through the data source of the paying-bank edit, so every method here
// works on the row that edit shows. It throws when no dataset is attached, but it does not check
// that the dataset is open or being edited; callers test isEditing() themselves.
Dataset& TF_Titulo_Pagar_Detalhe_Modalidade::Instrucao()
{
    auto* e = component<ui::DBEdit>(QStringLiteral("DBEdit2"));
    if (!e->dataSource() || !e->dataSource()->dataset())
        throw db::Error(QStringLiteral("Modalidade de pagamento sem registro"));
    return *e->dataSource()->dataset();
}

// Builds the search controls in one pass and is meant to run once: the account-page edits are
// created without looking for existing ones, so a second call would duplicate them. The tab
// sheets, DBEdit2 and the edits named in the other tables must exist first, and
// TravaPesquisasFavorecido relies on the buttons made here.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaPesquisasBanco()
{
    // The edits created below share the data source of the paying bank, so they follow the same
    // instruction row as the rest of the window.
    db::DataSource* ds = component<ui::DBEdit>(QStringLiteral("DBEdit2"))->dataSource();
    const QString dicaBusca = QStringLiteral("Pesquisa Banco");
    for (const BancoCredito& b : kBancosCredito) {
        auto* pagina = component<ui::TabSheet>(QString::fromLatin1(b.pagina));
        auto* e = new ui::DBEdit(pagina, QString::fromLatin1(b.edit));
        e->setDataSource(ds);
        e->setDataField(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
        pagina->layout()->addWidget(new ui::Label(pagina, QString(), QStringLiteral("Banco")));
        pagina->layout()->addWidget(e);
        // Only now, with the edit in the page's layout, can the button find its place right after
        // it.
        auto* busca = botaoAoLado(e, QString::fromLatin1(b.busca), QStringLiteral("..."), dicaBusca);
        e->setSearchButton(busca);
        // DBEdit26 is the one row without an exit. PesquisaBanco makes up for that by running the
        // exit of DBEdit19, which edits the same field.
        if (b.saida != Saida::Nenhuma)
            e->OnExit = [this, e] { BancoFavorecidoExit(e); };
        // The handler copies the pointer `e` and not the row `b`, which is just the loop's
        // reference.
        AoClicar(busca, this, [this, e] { PesquisaBanco(e); });
    }
    // The Bradesco tracked-title data shown for titles of other banks.
    if (!findComponent<QWidget>(QStringLiteral("Panel14"))) {
        // BancoFavorecidoExit shows and hides this panel by its name when DBEdit115 is left, so
        // one has to exist even if the page was built without it.
        auto* dda = component<ui::TabSheet>(QStringLiteral("TabDDA"));
        auto* p = new ui::Panel(dda, QStringLiteral("Panel14"));
        dda->layout()->addWidget(p);
    }
    for (const BuscaBanco& b : kBuscas) {
        auto* e = component<ui::DBEdit>(QString::fromLatin1(b.edit));
        // findComponent may return null, which here means "create it"; component is used where the
        // control has to be there.
        auto* busca = findComponent<ui::SpeedButton>(QString::fromLatin1(b.busca));
        if (!busca)
            busca = botaoAoLado(e, QString::fromLatin1(b.busca), QStringLiteral("..."), dicaBusca);
        e->setSearchButton(busca);
        AoClicar(busca, this, [this, e] { PesquisaBanco(e); });
        // An empty name marks an edit without a register button, such as the account-page edits of
        // Banrisul, Sofisa and Sicoob.
        if (!*b.cadastro)
            continue;
        auto* cadastro = findComponent<ui::SpeedButton>(QString::fromLatin1(b.cadastro));
        // Placed beside the search button and not beside the edit, which gives the order edit,
        // search, register.
        if (!cadastro)
            cadastro = botaoAoLado(busca, QString::fromLatin1(b.cadastro), QStringLiteral("+"), QStringLiteral("Cadastrar Bancos"));
        AoClicar(cadastro, this, [this] { CadastraBancos(); });
    }

    // Citibank branch of a cheque order.
    {
        auto* pagina = component<ui::TabSheet>(QStringLiteral("TabCreditoCCCtb"));
        auto* grupo = new ui::Panel(pagina, QStringLiteral("pnlFilialCCCtb"));
        auto* l = new QHBoxLayout(grupo);
        l->setContentsMargins(2, 2, 2, 2);
        pagina->layout()->addWidget(grupo);
        l->addWidget(new ui::Label(grupo, QString(), QStringLiteral("Filial")));
        auto* e = new ui::DBEdit(grupo, QStringLiteral("dbeFilialCitiBank"));
        e->setDataSource(ds);
        e->setDataField(QStringLiteral("CODIGO_FILIAL"));
        l->addWidget(e);
        auto* busca = new ui::SpeedButton(grupo, QStringLiteral("psqFilialCitiBank"), QStringLiteral("..."));
        busca->setToolTip(QStringLiteral("Pesquisa Filial"));
        l->addWidget(busca);
        // Starts empty and takes the spare width. dbeFilialCitiBankExit finds it by name and
        // writes the branch name into it.
        l->addWidget(new ui::Label(grupo, QStringLiteral("lblFilialCitiBank"), QString()), 1);
        e->setSearchButton(busca);
        // The exit only refreshes the label; the branch code itself is stored through the edit's
        // binding or by the search.
        e->OnExit = [this] { dbeFilialCitiBankExit(); };
        AoClicar(busca, this, [this] { psqFilialCitiBankClick(); });
    }

    // Payment codes of the tax pages.
    for (const auto& [nomeEdit, nomeBusca] : kBuscasPagamento) {
        auto* e = component<ui::DBEdit>(QString::fromLatin1(nomeEdit));
        // The buttons of this table are always created, without looking for one of the same name,
        // unlike those of the bank edits above.
        auto* busca = botaoAoLado(e, QString::fromLatin1(nomeBusca), QStringLiteral("..."),
                                  QStringLiteral("Pesquisa Código de Pagamento"));
        AoClicar(busca, this, [this, e] { PesquisaCodigoPagamento(e); });
        // F3 searches too: on HSBC always, on the tax pages while the button is enabled and shown.
        const bool hsbc = QLatin1String(nomeEdit) == QLatin1String("DBEdit11");
        // The key arrives by reference, and setting it to 0 marks it as used before the search
        // opens. Any modifier, such as Shift+F3, leaves the key alone.
        e->OnKeyDown = [this, e, busca, hsbc](int& k, Qt::KeyboardModifiers m) {
            if (k != Qt::Key_F3 || m != Qt::NoModifier) return;
            if (hsbc || (busca->isEnabled() && ui::visibleFlag(busca))) {
                k = 0;
                PesquisaCodigoPagamento(e);
            }
        };
    }

    // Clear buttons of the tax-with-barcode pages.
    for (const LimpaTributo& t : kLimpaTributos) {
        // Taken as a plain QLineEdit, since the handler needs only clear() and focus from it; the
        // stored barcode is emptied through the field itself.
        auto* codigo = component<QLineEdit>(QString::fromLatin1(t.codigo));
        auto* limpaCodigo =
            botaoAoLado(codigo, QString::fromLatin1(t.limpaCodigo), QStringLiteral("Limpar"), QStringLiteral("Limpar Código de Barras"));
        // Empties what is on the screen first and the stored barcode second, and the latter only
        // while the instruction is being edited. The button never opens the row for editing, so in
        // browse mode the record keeps its barcode.
        AoClicar(limpaCodigo, this, [this, codigo] {
            codigo->clear();
            ui::focusControl(codigo);
            Dataset& m = Instrucao();
            if (m.isEditing())
                m.fieldByName(QStringLiteral("CODIGO_BARRA_BOLETO")).clear();
        });
        // Gathered into a list that the handler copies, because the clicks happen long after this
        // method has returned.
        QList<QLineEdit*> blocos;
        for (const char* b : t.blocos)
            blocos << component<QLineEdit>(QString::fromLatin1(b));
        auto* limpaLinha = botaoAoLado(blocos.last(), QString::fromLatin1(t.limpaLinha), QStringLiteral("Limpar"),
                                       QStringLiteral("Limpar Linha Digitável"));
        AoClicar(limpaLinha, this, [this, blocos] {
            Dataset& m = Instrucao();
            for (QLineEdit* b : blocos) {
                // A block may be a plain line edit or one bound to a field. Only the bound ones
                // pass the cast, and their field is cleared only when it exists and the row is
                // being edited.
                b->clear();
                // the blocks are kept in fields of their own: they are emptied with the line
                if (auto* e = dynamic_cast<ui::DBEdit*>(b); e && e->field() && m.isEditing())
                    e->field()->clear();
            }
            // The whole typed line has a field of its own beside the blocks. Without this step it
            // would keep the old digits after its parts were emptied.
            if (m.isEditing())
                m.fieldByName(QStringLiteral("LINHA_DIGITAVEL_BOLETO")).clear();
        });
    }
}

// Builds the list as constant rows, one SELECT per code joined by UNION ALL, so no table is read.
// For code 2100 of type 3 the row is '2100', 'Empresas em Geral CNPJ', '3'; code 2003 has no
// description and gets a null in the second column.
QString TF_Titulo_Pagar_Detalhe_Modalidade::SqlCodigosGps()
{
    // The GPS payment codes by the contributor identifier they use (1 DEBCAD, 2 reference,
    // 3 CNPJ, 6 CEI, 7 NIT/PIS/PASEP, 8 NB, 9 collection title number). Descriptions are
    // kept only where they are known; the others stay empty rather than guessed.
    static const QHash<QString, const char*> descricoes = {
        {"2100", "Empresas em Geral CNPJ"},
        {"1007", "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP"},
        {"2631", "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço CNPJ"},
        {"4200", "Pagamento de Débito Administrativo Número do Título de Cobrança (Preenchimento exclusivo pelo INSS)"}};
    // The key is the document type and the text holds its codes, separated by single blanks. UNION
    // ALL does not remove duplicates, so a code repeated in these lists would show up twice.
    static const std::pair<const char*, const char*> porTipo[] = {
        {"1", "1201 3204 4006 6440"},
        {"2", "6009 6106 6203 6300 8001 8109 8133 8141 8150 8168 8176 8206 8257"},
        {"3", "2003 2011 2020 2100 2119 2305 2402 2437 2445 2500 2607 2615 2631 2640 2909 2917 3000 4103 4316 5037 5045 5053 5061 5088 5096 5100 5118 5126 5134 6408"},
        {"6", "2208 2216 2321 2429 2658 2682 2704 2712 2801 2810 3107 6432"},
        {"7", "1007 1104 1120 1147 1406 1457 1503 1554 1600 1651 1708 6467"},
        {"8", "6459 9008 9016"},
        {"9", "4200 4308"}};
    QStringList linhas;
    for (const auto& [tipo, codigos] : porTipo)
        for (const QString& codigo : QString::fromLatin1(codigos).split(QLatin1Char(' '))) {
            // A code without a description gives a null pointer, which selects the null column
            // below.
            const char* d = descricoes.value(codigo);
            // The three values are replaced in a single arg() call, so a percent sign in a
            // description would not be taken for a placeholder. The description is put between
            // quotes as it stands, so an entry must not contain an apostrophe. The CAST gives the
            // missing description a text type like that of the others.
            linhas << QStringLiteral("SELECT '%1' \"Código\", %2 \"Descrição\", '%3' \"Tipo documento\" FROM DUAL")
                          .arg(codigo, d ? QLatin1Char('\'') + QString::fromUtf8(d) + QLatin1Char('\'') : QStringLiteral("CAST(NULL AS VARCHAR2(120))"),
                               QLatin1String(tipo));
        }
    // Sorted by document type and then by code. Both are text, which gives the numeric order here
    // because the types have one digit and the codes four.
    return QStringLiteral("SELECT /*PRG #6018 */ * FROM (") + linhas.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(") X ORDER BY 3, 1");
}

// Both searches open the same statement, SQL_TipoDocUnb, and differ in the column they take: 1 for
// the payment code, 3 for the document type. Each fills only its own field, so picking a code does
// not set the document type.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaPesquisasGpsUnibanco()
{
    auto* pagina = component<ui::TabSheet>(QStringLiteral("TabTributoUnb"));
    db::DataSource* ds = component<ui::DBEdit>(QStringLiteral("DBEdit2"))->dataSource();
    // Returns the named edit, creating it with its label only when it is missing; an existing one
    // keeps its own binding. It captures by reference, which is fine because it is called only
    // while this method runs.
    auto edita = [&](const char* nome, const char* campo, const char* rotulo) {
        auto* e = findComponent<ui::DBEdit>(QString::fromLatin1(nome));
        if (!e) {
            e = new ui::DBEdit(pagina, QString::fromLatin1(nome));
            e->setDataSource(ds);
            e->setDataField(QString::fromLatin1(campo));
            pagina->layout()->addWidget(new ui::Label(pagina, QString(), QString::fromUtf8(rotulo)));
            pagina->layout()->addWidget(e);
        }
        return e;
    };
    ui::DBEdit* codigo = edita("dbeCodReceitaUnb", "CODIGO_RECEITA_TRIBUTO", "Código Pagamento");
    ui::DBEdit* tipo = edita("dbeTipoDocUnb", "TIPO_DOCUMENTO", "Tipo Documento");
    auto* buscaCodigo = botaoAoLado(codigo, QStringLiteral("psqCodPagGPSUnb"), QStringLiteral("..."), QStringLiteral("Pesquisa Código GPS"));
    auto* buscaTipo = botaoAoLado(tipo, QStringLiteral("psqTipoDocUnb"), QStringLiteral("..."), QStringLiteral("Pesquisa Tipo Documento"));
    // F3 only while the search button is there to be seen.
    auto f3 = [](ui::DBEdit* e, ui::SpeedButton* b, std::function<void()> acao) {
        // Modifiers are ignored here, so Shift+F3 searches as well. isVisible() is also false
        // while a parent is hidden, which keeps the key inactive when the button's page is not
        // showing.
        e->OnKeyDown = [b, acao](int& k, Qt::KeyboardModifiers) {
            if (k == Qt::Key_F3 && b->isVisible() && b->isEnabled()) {
                k = 0;
                acao();
            }
        };
    };
    // Copied into the click and key handlers, so it captures only `this` and takes the edit,
    // column and field as arguments. References to locals would be dead by the time a handler
    // runs.
    auto escolhe = [this](ui::DBEdit* e, int coluna, const char* campo) {
        ui::focusControl(e);
        const QVariant v = escolheEm(d->SQL_TipoDocUnb, coluna, false);
        if (!escolhido(v)) return;
        Dataset& m = Instrucao();
        // The row is opened for editing only once a value has been chosen; a cancelled search does
        // not change the state of the dataset.
        if (!m.isEditing()) m.edit();
        m.fieldByName(QString::fromLatin1(campo)).setAsString(v.toString());
        // The value was written to the field directly, so the edit is told to show it.
        e->refresh();
    };
    AoClicar(buscaCodigo, this, [escolhe, codigo] { escolhe(codigo, 1, "CODIGO_RECEITA_TRIBUTO"); });
    AoClicar(buscaTipo, this, [escolhe, tipo] { escolhe(tipo, 3, "TIPO_DOCUMENTO"); });
    f3(codigo, buscaCodigo, [escolhe, codigo] { escolhe(codigo, 1, "CODIGO_RECEITA_TRIBUTO"); });
    f3(tipo, buscaTipo, [escolhe, tipo] { escolhe(tipo, 3, "TIPO_DOCUMENTO"); });
}

void TF_Titulo_Pagar_Detalhe_Modalidade::CadastraBancos()
{
    // The bank register, by name: it belongs to boletos/, which registers it at start-up.
    AbreJanelaCadastro(CadastroBancos, this);
}

// Serves every bank edit. The chosen code goes to the field the edit is bound to, and then the
// edit's exit runs as if the user had typed the code and left, so that what depends on the bank
// follows.
void TF_Titulo_Pagar_Detalhe_Modalidade::PesquisaBanco(ui::DBEdit* edit)
{
    ui::focusControl(edit);
    // Recognised by object name. Only this edit narrows the list to banks with
    // REMESSA_PAGAMENTO_ELETRONICO filled in; payee-bank edits list the whole register.
    const bool pagador = edit->objectName() == QLatin1String("DBEdit2");
    // The paying bank is one the company sends electronic payment files to.
    const QVariant codigo = escolheEm(
        QStringLiteral("SELECT /*PRG #6018 */ NOME \"Nome\", CODIGO_BANCO \"Código\" FROM KORVA_FIN.BANCO WHERE ")
            + (pagador ? QStringLiteral("REMESSA_PAGAMENTO_ELETRONICO IS NOT NULL AND ") : QString())
            + QStringLiteral("NOME LIKE :WordSearch ORDER BY NOME"),
        2, true);
    if (!escolhido(codigo))
        return;
    Dataset& m = Instrucao();
    if (!m.isEditing())
        m.edit();
    // Taking the field name from the edit lets the same code store a paying bank or a payee bank.
    m.fieldByName(edit->dataField()).setAsFloat(codigo.toDouble());
    edit->refresh();
    // The Pagfor DOC page's edit has no exit: the account page's edit of the same field runs its own.
    if (edit->objectName() == QLatin1String("DBEdit26")) {
        // DBEdit19 is refreshed before its text is tested, since it has to show the code just
        // written to the field they share. Its exit then looks up BANCO_CREDITO.
        auto* credito = component<ui::DBEdit>(QStringLiteral("DBEdit19"));
        credito->refresh();
        if (!credito->text().trimmed().isEmpty() && credito->OnExit)
            credito->OnExit();
        return;
    }
    if (edit->OnExit)
        edit->OnExit();
}

// Fills BANCO_CREDITO, the name of the payee's bank, from CODIGO_BANCO_FORNECEDOR. How an empty
// code, an unknown bank or a failed lookup is treated depends on the page, through the Saida of
// the edit. It is called by the edits' exits, by PesquisaBanco after a choice and by
// FormaLancamentoHSBC after a default bank.
void TF_Titulo_Pagar_Detalhe_Modalidade::BancoFavorecidoExit(ui::DBEdit* edit)
{
    Dataset& m = Instrucao();
    // Leaving an edit in browse mode must not write to the row. This also skips the panel switch,
    // so Panel14 changes only while the instruction is being edited.
    if (!m.isEditing())
        return;
    // An edit that is not in the table keeps Nenhuma, and the call then does nothing.
    Saida saida = Saida::Nenhuma;
    for (const BancoCredito& b : kBancosCredito)
        if (edit->objectName() == QLatin1String(b.edit))
            saida = b.saida;
    const Field& codigo = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    Field& credito = m.fieldByName(QStringLiteral("BANCO_CREDITO"));
    switch (saida) {
    case Saida::Nenhuma:
        return;
    case Saida::Consulta:
    case Saida::ConsultaComCodigo:
    case Saida::Rastreamento:
        // On the HSBC page a code of null or 0 returns here and keeps whatever name is stored; the
        // other two kinds go on and empty the name when the code is null.
        if (saida == Saida::ConsultaComCodigo && (codigo.isNull() || codigo.asFloat() == 0))
            return;
        try {
            // The field is written even for a null code, so a name from an earlier bank does not
            // stay behind.
            credito.setValue(codigo.isNull() ? QVariant() : nomeDoBanco(codigo.value()));
        } catch (const db::Error&) {
            credito.clear();   // a failed lookup leaves no name behind
        }
        // An empty code hides the panel too: 341 shows it, while 237 and null hide it. The switch
        // comes after the lookup, so it happens even when the lookup failed.
        if (saida == Saida::Rastreamento)
            component<QWidget>(QStringLiteral("Panel14"))->setVisible(!codigo.isNull() && codigo.asFloat() != 237);
        return;
    case Saida::PorCampo:
    case Saida::PorCampoBB:
    case Saida::PorCampoBradesco:
        // Banco do Brasil is the exception for an empty code: its name stays as it was, while the
        // other pages clear it.
        if (codigo.asString().trimmed().isEmpty()) {
            if (saida != Saida::PorCampoBB)
                credito.clear();
        } else {
            // No error is caught on these pages, unlike the group above: a failed lookup goes up
            // to the caller and the steps below are skipped.
            credito.setValue(nomeDoBanco(codigo.value()));
            // Tested only when there is a code. Choosing bank 1 empties the clearing code; any
            // other bank leaves it alone.
            if (saida == Saida::PorCampoBB && codigo.asFloat() == 1)
                m.fieldByName(QStringLiteral("CODIGO_COMPENSACAO")).clear();
        }
        // The test is on the name and not on the code, so on the Bradesco page an empty code,
        // whose name was just cleared, gets the message as well. Focus then goes back to the edit.
        if (saida == Saida::PorCampoBradesco && credito.asString().isEmpty()) {
            ui::dialogs().error(QStringLiteral("Banco não encontrado. Verifique!"));
            ui::focusControl(edit);
        }
        return;
    }
}

// Stores the chosen branch but does not look up its name. The edit receives the focus here, and
// the label is filled when it is left and dbeFilialCitiBankExit runs.
void TF_Titulo_Pagar_Detalhe_Modalidade::psqFilialCitiBankClick()
{
    auto* e = component<ui::DBEdit>(QStringLiteral("dbeFilialCitiBank"));
    ui::focusControl(e);
    // Column 1 of the branch list is what goes into CODIGO_FILIAL, as text.
    const QVariant filial = escolheEm(d->SQL_FilialCitiBank, 1, false);
    if (!escolhido(filial))
        return;
    Dataset& m = Instrucao();
    if (!m.isEditing())
        m.edit();
    m.fieldByName(QStringLiteral("CODIGO_FILIAL")).setAsString(filial.toString());
    e->refresh();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::dbeFilialCitiBankExit()
{
    auto* rotulo = component<QLabel>(QStringLiteral("lblFilialCitiBank"));
    // Cleared before any test, so that each early return, and a branch that is not found, leaves
    // the label empty and not showing the previous name.
    rotulo->clear();
    auto* e = component<ui::DBEdit>(QStringLiteral("dbeFilialCitiBank"));
    // Instrucao() throws without a dataset. These tests let the exit pass quietly when nothing is
    // attached or the query is closed.
    if (!e->dataSource() || !e->dataSource()->dataset() || !e->dataSource()->dataset()->active())
        return;
    const QString filial = Instrucao().fieldByName(QStringLiteral("CODIGO_FILIAL")).asString().trimmed();
    if (filial.isEmpty())
        return;
    db::Query q;
    // Wraps the statement used by the search, so the label agrees with the list the user picks
    // from. That statement must therefore keep columns named "Código" and "Filial".
    q.sql().add(QStringLiteral("SELECT /*PRG #6018 */ * FROM (") + d->SQL_FilialCitiBank
                + QStringLiteral(") WHERE \"Código\" = :codigo_filial"));
    q.paramByName(QStringLiteral("codigo_filial")).setAsString(filial);
    q.open();
    if (!q.eof())
        rotulo->setText(q.fieldByName(QStringLiteral("Filial")).asString());
}

// Shared by all payment-code edits. The choice goes to CODIGO_PARAMETRO_PAG_INSS whichever edit
// asked for it, and the edit's own exit, if it has one, then runs as after typing.
void TF_Titulo_Pagar_Detalhe_Modalidade::PesquisaCodigoPagamento(ui::DBEdit* edit)
{
    ui::focusControl(edit);
    const QVariant codigo = escolheEm(QStringLiteral("SELECT /*PRG #6018 */ CODIGO \"Código\", SUBSTR(DESCRICAO, 1, 250)"
                                                     " \"Descrição\" FROM korva_rh.parametro_pagamento_inss"
                                                     " WHERE DESCRICAO LIKE :WordSearch ORDER BY CODIGO"),
                                      1, true);
    if (!escolhido(codigo))
        return;
    Dataset& m = Instrucao();
    if (!m.isEditing())
        m.edit();
    m.fieldByName(QStringLiteral("CODIGO_PARAMETRO_PAG_INSS")).setAsFloat(codigo.toDouble());
    edit->refresh();
    // Writing the field from code is not leaving the edit, so the exit is called by hand.
    if (edit->OnExit)
        edit->OnExit();
}

// Disables the payee-bank search buttons by name and touches nothing else; nothing in this method
// enables them again. It must run after MontaPesquisasBanco, which creates the missing ones.
void TF_Titulo_Pagar_Detalhe_Modalidade::TravaPesquisasFavorecido()
{
    for (const char* n : {"SpeedButton29", "SpeedButton2", "SpeedButton8", "psqBancoBB1", "psqBancoReal1", "psqBancoUnb1",
                          "psqBancoCtb1", "psqBancoItau1", "psqBancoSantander1", "psqBancoBradesco"})
        component<QWidget>(QString::fromLatin1(n))->setEnabled(false);
}

// HSBC has no branch in the dispatch: its combo and the show set the page of PageControl3 and
// what the user may type on it from the launch form.
namespace {
struct FormaHSBC {
    // Compared as text with MODALIDADE_PAGAMENTO, so the leading zero counts: "01" matches and "1"
    // does not.
    const char* codigo;
    bool cobranca;             // page 2, "Liquidação de Títulos ..."; else page 1
    const char* legenda;       // caption of the page
    const char* legendaTroca;  // caption on a combo change ("": the same)
    // The first two say whether branch and account may be typed; the last shows the INSS payment
    // code. They are read only for forms on page 1, so the collection rows leave them false.
    bool agencia, conta, inss;
};
// Form "02", for example, opens page 1 with a writable branch, a read-only account and no INSS
// code. "31" is the only row whose caption differs between the show and a combo change.
const FormaHSBC kFormasHSBC[] = {
    {"01", false, "Crédito em Conta Corrente", "", true, true, false},
    {"02", false, "Crédito Administrativo", "", true, false, false},
    {"03", false, "DOC - Documento de Ordem de Crédito", "", true, true, false},
    {"05", false, "Crédito em Conta Poupança", "", false, true, false},
    {"07", false, "Emissão de Cheque Salário", "", false, false, false},
    {"34", false, "Arrecadação de Tributos Federeais", "", false, false, true},
    {"30", true, "Liquidação de Títulos em Carteira de Cobrança no HSBC", "", false, false, false},
    {"31", true, "Liquidação de Títulos em Carteira em outros Bancos",
     "Liquidação de Títulos em Carteira de Cobrança em outros Bancos", false, false, false},
};
} // namespace

// Works in two stages. The layout (page, caption, writable edits) is set for both the show and a
// combo change; the defaults for bank, account type and purpose are written only on a combo change
// with the row being edited. Opening a stored instruction therefore does not replace its values
// with these defaults.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormaLancamentoHSBC(bool troca)
{
    Dataset& m = Instrucao();
    const QString codigo = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    const FormaHSBC* f = nullptr;
    for (const FormaHSBC& x : kFormasHSBC)
        if (codigo == QLatin1String(x.codigo))
            f = &x;
    // A form that is not in the table changes nothing: the page control, its pages and the
    // instruction stay as they were.
    if (!f)
        return;
    auto* paginas = component<ui::PageControl>(QStringLiteral("PageControl3"));
    paginas->setHidden(false);
    ui::TabSheet* conta = paginas->page(QStringLiteral("TabSheet1"));
    ui::TabSheet* cobranca = paginas->page(QStringLiteral("TabSheet2"));
    ui::TabSheet* ativa = f->cobranca ? cobranca : conta;
    (f->cobranca ? conta : cobranca)->setTabVisible(false);
    ativa->setTabVisible(true);
    // The second caption is used only on a combo change and only when the row has one; otherwise
    // the first serves both cases.
    ativa->setCaption(QString::fromUtf8(troca && *f->legendaTroca ? f->legendaTroca : f->legenda));
    paginas->setActivePage(ativa);
    if (!f->cobranca) {
        // branch and account: writable or read-only (and grey) by the launch form
        auto escrita = [this](const char* campo, bool on) {
            // The edits are named after their field plus a suffix, for example
            // CODIGO_AGENCIA_FORNECEDOR_TabHSBC. Renaming one of them would break this lookup.
            auto* e = component<ui::DBEdit>(QString::fromLatin1(campo) + QStringLiteral("_TabHSBC"));
            e->setReadOnly(!on);
            ui::setBackground(e, on ? QColor(Qt::white) : QApplication::palette().color(QPalette::Button));
        };
        escrita("CODIGO_AGENCIA_FORNECEDOR", f->agencia);
        escrita("DIGITO_AGENCIA_FORNECEDOR", f->agencia);
        escrita("CONTA_CORRENTE_FORNECEDOR", f->conta);
        escrita("DIGITO_CONTA_FORNECEDOR", f->conta);
        // the INSS payment code of federal taxes
        for (QLabel* l : conta->findChildren<QLabel*>())
            if (l->text() == QLatin1String("Código Pagamento INSS"))
                l->setVisible(f->inss);
        // The edit, its search button and the description go together with the label above, so
        // that no part of the group is left alone on the page.
        for (const char* n : {"DBEdit11", "SpeedButton9", "txtDescricaoDBEdit11"})
            component<QWidget>(QString::fromLatin1(n))->setVisible(f->inss);
    }
    if (!troca) {
        // at show, a stored collection keeps the names of its bank and barcode type
        if (f->cobranca && m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat() > 0)
            BancoBoletoExit();
        return;
    }
    if (!m.isEditing())
        return;
    const bool novo = m.state() == db::DatasetState::Insert;
    Field& banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    // Puts bank 399 in as a default and never over a bank already chosen: null becomes 399 and 341
    // stays. Only when it fills the field does it refresh the edit and run the exit, which brings
    // the details that depend on the bank.
    auto bancoHSBC = [&](ui::DBEdit* edit, const std::function<void()>& saida) {
        if (banco.isNull()) {
            banco.setAsFloat(399);
            edit->refresh();
            saida();
        }
    };
    auto* credito = component<ui::DBEdit>(QStringLiteral("DBEdit6"));
    auto saidaCredito = [this, credito] { BancoFavorecidoExit(credito); };
    const QString c = codigo;
    if (c == QLatin1String("01") || c == QLatin1String("05")) {
        // "05" always sets account type 2, since a type 1 left by another form would contradict a
        // savings account. "01" sets type 1 only on a new row, so a stored instruction keeps its
        // type.
        if (novo || c == QLatin1String("05"))
            m.fieldByName(QStringLiteral("TIPO_CONTA")).setAsString(c == QLatin1String("01") ? QStringLiteral("1") : QStringLiteral("2"));
    }
    // "03", the DOC, is left out, so its payee bank gets no default.
    if (Despacho::EmLista(c, QStringLiteral("01, 02, 05, 07, 34")))
        bancoHSBC(credito, saidaCredito);
    if (c == QLatin1String("34"))
        m.fieldByName(QStringLiteral("FINALIDADE_DOC")).setAsString(QStringLiteral("95"));
    if (f->cobranca) {
        m.fieldByName(QStringLiteral("TIPO_CONTA")).setAsString(QStringLiteral("1"));
        m.fieldByName(QStringLiteral("FINALIDADE_DOC")).setAsString(QStringLiteral("1"));
        auto* boleto = component<ui::DBEdit>(QStringLiteral("DBEdit13"));
        // "30" is a collection held at HSBC, so an empty bank becomes 399. The other collection
        // form, "31", is for other banks: going from "30" to "31" removes the 399, while a bank
        // such as 341 is kept.
        if (c == QLatin1String("30")) {
            bancoHSBC(boleto, [this] { BancoBoletoExit(); });
        } else if (banco.asFloat() == 399) {
            banco.clear();
            boleto->refresh();
        }
    }
}

// The boleto pages' barcode-type searches and clear buttons, and the reader's lights.
namespace {
struct BotoesBoleto {
    const char* tipo;       // barcode-type edit
    const char* busca;      // its search
    const char* codigo;     // barcode edit
    const char* limpa;      // its clear button
    // Only PesquisaTipoCodBar uses it, to send the focus there when the bank must come first.
    const char* banco;      // the page's payee-bank edit
    bool f3;                // F3 in the type edit clicks the search
};
// One row per boleto page. Its edits must exist before MontaBotoesBoleto runs, while its two
// buttons are created there.
const BotoesBoleto kBotoesBoleto[] = {
    {"dbtTipoCodBarBB", "psqTipoCodBarBB", "edtCodBarBB", "btnApagaCodBarBB", "dbtCodBancoFornBB", true},
    {"dbtTipoCodBarSantander", "psqTipoCodBarSantander", "edtCodBarSantander", "SpeedButton23", "dbtCodBancoFornSantander", true},
    {"edtBanrisulTipoCodBarraTT", "btnBanrisulTipoCodigoBarra", "edtBanrisulCodBarraTT", "btnBanrisulCodBarraLimpa",
     "edtBanrisulBancoFornecedorTT", true},
    {"dbtTipoCodBar", "psqTipoCodBar", "ed_Codigo_Barra", "SpeedButton1", "edBanco", true},
    {"dbtTipoCodBarBradesco", "psqTipoCodBarbradesco", "edtCodBarBradesco", "SpeedButton26", "dbtCodBancoFornBradesco", true},
    {"dbtTipoCodBarItau", "psqTipoCodBarItau", "edtCodBarItau", "SpeedButton22", "dbtCodBancoFornItau", true},
    {"dbtTipoCodBarReal", "psqTipoCodBarReal", "edtCodBarReal", "SpeedButton16", "dbtCodBancoFornReal", true},
    {"dbtTipoCodBarHSBC", "psqTipoCodBarHSBC", "edtCodBarHSBC", "SpeedButton12", "DBEdit13", true},
    {"dbtTipoCodBarUnb", "psqTipoCodBarUnb", "edtCodBarUnb", "SpeedButton18", "dbtCodBancoFornUnb", true},
    {"edtSofisaTipoCodBarraTT", "btnSofisaTipoCodigoBarra", "edtSofisaCodBarraTT", "btnSofisaCodBarraLimpa",
     "edtSofisaBancoFornecedorTT", true},
    {"dbtTipoCodBarCtb", "psqTipoCodBarCtb", "edtCodBarCtb", "SpeedButton20", "dbtCodBancoFornCtb", true},
    {"DBEdTipoCodBarSicoob", "SpBTipoCodigoBarraSicoob", "EdtCodBarraSicoob", "SpBCodigoBarraSicoob", "DBEdtCodBancoFornSicoob", false},
};
// The pages that read barcodes: every boleto page and the collection pages of Santander,
// Bradesco CNAB 240 and Sicoob.
const char* const kPaginasLeitor[] = {
    "TabDupBancariaBB", "TabDupBancariaSantander", "tabBanrisulTT", "TabSheet_terceiro", "TabDupBancariaBradesco",
    "TabDupBancariaItau", "TabDupBancariaReal", "TabSheet2", "TabDupBancariaUnb", "tabSofisaTT", "TabDupBancariaCtb",
    "TbSDupBancariaSicoob", "TabContasTributosComCodigoBarrasSantander", "TabContasTributosComCodigoBarras",
    "TbSContasTributosComCodigoBarrasSicoob"};
} // namespace

// Adds the type search and the clear button to every boleto page, then one reader panel to each
// page in kPaginasLeitor. The buttons and panels are always created new, so it must run once, and
// before the first call of AtualizaLuzesLeitor.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaBotoesBoleto()
{
    for (const BotoesBoleto& b : kBotoesBoleto) {
        auto* tipo = component<ui::DBEdit>(QString::fromLatin1(b.tipo));
        auto* busca = botaoAoLado(tipo, QString::fromLatin1(b.busca), QStringLiteral("..."),
                                  QStringLiteral("Pesquisa Tipo de Código de Barras"));
        if (b.f3)
            tipo->setSearchButton(busca);
        auto* banco = component<ui::DBEdit>(QString::fromLatin1(b.banco));
        AoClicar(busca, this, [this, tipo, banco] { PesquisaTipoCodBar(tipo, banco); });
        auto* codigo = component<QLineEdit>(QString::fromLatin1(b.codigo));
        auto* limpa = botaoAoLado(codigo, QString::fromLatin1(b.limpa), QStringLiteral("Limpar"),
                                  QStringLiteral("Limpar Código de Barras"));
        // Empties the edit and returns the focus to it, ready for another reading. Unlike the
        // clear buttons of the tax pages, this handler does not write to the instruction itself.
        AoClicar(limpa, this, [codigo] {
            codigo->clear();
            ui::focusControl(codigo);
        });
    }
    // One light per page that reads barcodes, lit while the reader's port is open.
    int n = 0;
    for (const char* p : kPaginasLeitor) {
        auto* pagina = component<ui::TabSheet>(QString::fromLatin1(p));
        // The counter rises here, before the light and the label use it, so all three controls of
        // a page share one number: the first page gets pnlLeitor1, ComLed1 and lblLeitor1.
        auto* painel = new ui::Panel(pagina, QStringLiteral("pnlLeitor%1").arg(++n));
        auto* l = new QHBoxLayout(painel);
        l->setContentsMargins(2, 2, 2, 2);
        auto* luz = new ui::Label(painel, QStringLiteral("ComLed%1").arg(n), QStringLiteral("●"));
        luz->setStyleSheet(QStringLiteral("color: #808080;"));
        l->addWidget(luz);
        // Until the port first opens or closes the label names the reader only (the Pagfor
        // page says it is off).
        const bool pagfor = QLatin1String(p) == QLatin1String("TabSheet_terceiro");
        l->addWidget(new ui::Label(painel, QStringLiteral("lblLeitor%1").arg(n),
                                   pagfor ? QStringLiteral("Leitor CodBar desativado") : QStringLiteral("Leitor CodBar")),
                     1);
        pagina->layout()->addWidget(painel);
    }
}

// Sets all lights and captions together, since there is one reader for the whole window. The first
// call also replaces the initial captions with "ativado" or "desativado".
void TF_Titulo_Pagar_Detalhe_Modalidade::AtualizaLuzesLeitor(bool conectado)
{
    // Rebuilds the names given by MontaBotoesBoleto, counting from 1. The limit comes from the
    // table, so a page added there is covered here without another change.
    for (int n = 1; n <= int(std::size(kPaginasLeitor)); ++n) {
        auto* luz = component<QLabel>(QStringLiteral("ComLed%1").arg(n));
        luz->setStyleSheet(conectado ? QStringLiteral("color: #00b000;") : QStringLiteral("color: #808080;"));
        component<QLabel>(QStringLiteral("lblLeitor%1").arg(n))
            ->setText(conectado ? QStringLiteral("Leitor CodBar ativado") : QStringLiteral("Leitor CodBar desativado"));
    }
}

// Lists the barcode types of the payee's bank, stores the chosen one and runs the type's exit. The
// bank is read from the instruction's field and not from the `banco` edit, which serves only to
// receive the focus.
void TF_Titulo_Pagar_Detalhe_Modalidade::PesquisaTipoCodBar(ui::DBEdit* tipo, ui::DBEdit* banco)
{
    ui::focusControl(tipo);
    Dataset& m = Instrucao();
    const Field& codigoBanco = m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR"));
    // Banco do Brasil asks for the payee's bank first.
    if (tipo->objectName() == QLatin1String("dbtTipoCodBarBB") && codigoBanco.isNull()) {
        // Returns without opening the search, leaving the user on the bank edit to fill it in.
        ui::focusControl(banco);
        return;
    }
    const QVariant escolha = escolheEm(
        QStringLiteral("SELECT /*PRG #6018 */ DESCRICAO \"Descrição\", ID_TIPO_CODBAR \"Código\" FROM korva_fin.tipo_codbar"
                       " WHERE CODIGO_BANCO = :banco AND DESCRICAO LIKE :WordSearch ORDER BY DESCRICAO"),
        2, true, [&codigoBanco](db::Query& q) {
            // A null bank is bound as null. In SQL an equality with null matches no row, so on the
            // pages that do not ask for the bank first the list simply comes up empty.
            q.paramByName(QStringLiteral("banco")).setValue(codigoBanco.isNull() ? QVariant() : codigoBanco.value());
        });
    if (!escolhido(escolha))
        return;
    if (!m.isEditing())
        m.edit();
    m.fieldByName(QStringLiteral("ID_TIPO_CODBAR")).setAsFloat(escolha.toDouble());
    tipo->refresh();
    // The type was written by code, so its exit is run by hand to bring the description into line
    // with it.
    TipoCodBarExit();
}
