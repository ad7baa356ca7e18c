// TF_Titulo_Pagar_Detalhe_Modalidade: what a launch form of a bank's list writes besides its
// code, the payee-name edits of the Pagfor, Sofisa, Banrisul and HSBC tabs (HSBC also its
// payee's CPF/CNPJ), and the controls of each Bradesco Pagfor launch form (document type,
// amount, DOC/TED titularity and purpose, balance-check time).
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade_p.h"
#include "payables/ApoioJanelas.h"

#include "payables/regras/DespachoModalidade.h"
#include "platform/db/DataSource.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/PageControl.h"
#include "shell/U_KORVA.h"

#include "platform/ui/Firewall.h"

#include <QApplication>
#include <functional>
#include <QLayout>
#include <QVBoxLayout>

using namespace platform;
using platform::db::Dataset;

namespace {

using payables::apoio::ItensGrupo;
using payables::apoio::defineItens;
using payables::apoio::layoutDe;

// Builds a radio group at the end of the page's layout. Callers rely on that order to place
// controls: a label added just before the call ends up right above the group. A null `ds` leaves
// the group unbound, so its buttons show and store no field value.
ui::DBRadioGroup* grupo(QWidget* pai, const char* nome, const char* legenda, db::DataSource* ds, const char* campo,
                        const ItensGrupo& itens)
{
    auto* g = new ui::DBRadioGroup(pai, QString::fromLatin1(nome), QString::fromUtf8(legenda));
    defineItens(g, itens);
    if (ds) {
        g->setDataSource(ds);
        g->setDataField(QString::fromLatin1(campo));
    }
    layoutDe(pai)->addWidget(g);
    return g;
}

// Like `grupo`, this appends to the page's layout, but it adds no caption, so the callers put a
// Label in first. `ds` is passed on without a null check.
ui::DBEdit* edit(QWidget* pai, const char* nome, db::DataSource* ds, const char* campo)
{
    auto* e = new ui::DBEdit(pai, QString::fromLatin1(nome));
    e->setDataSource(ds);
    e->setDataField(QString::fromLatin1(campo));
    layoutDe(pai)->addWidget(e);
    return e;
}

// Runs `saida` when the focus leaves the group's buttons for a control outside it.
void aoSairDoGrupoFormas(QObject* dono, QWidget* g, std::function<void()> saida)
{
    QObject::connect(qApp, &QApplication::focusChanged, dono, [g, saida](QWidget* antes, QWidget* agora) {
        if (antes && g->isAncestorOf(antes) && !(agora && g->isAncestorOf(agora))) ui::firewall([&] { saida(); });
    });
}

// The document type of a Pagfor credit (TIPO_DOCUMENTO).
const ItensGrupo kTipoDocumentoPagfor = {{"01", "Nota Fiscal / Fatura"}, {"02", "Fatura"}, {"03", "Nota Fiscal"},
                                         {"04", "Duplicata"}, {"05", "Outros"}};
// The payee's account type of HSBC and of the tracked titles (TIPO_CONTA).
const ItensGrupo kTipoContaFormas = {{"1", "Conta Corrente"}, {"2", "Conta Poupança"}};

} // namespace

// Adds the data-bound controls to the pages of the Pagfor tab, then those of the tracked titles
// and of HSBC's account credit. The exit and dispatch methods below find these controls by object
// name, so a renamed control must be renamed there too. Nothing checks for controls that already
// exist, so a second call would add them twice.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaPaginasPagfor(db::DataSource* ds)
{
    auto* aba = findComponent<ui::TabSheet>(QStringLiteral("TabBradesco"));
    auto* cc = findComponent<ui::TabSheet>(QStringLiteral("TabSheet_cc"));
    auto* doc = findComponent<ui::TabSheet>(QStringLiteral("TabSheet_doc"));
    // One missing page among these three ends the whole method, so the TabDDA and TabSheet1 groups
    // further down are not made either.
    if (!aba || !cc || !doc) return;
    // The amount of the instruction, shared by the tab's pages.
    layoutDe(aba)->insertWidget(0, new ui::Label(aba, QString(), QStringLiteral("Valor")));
    auto* valor = new ui::DBEdit(aba, QStringLiteral("DBEditValorPagfor"));
    valor->setDataSource(ds);
    valor->setDataField(QStringLiteral("VALOR"));
    layoutDe(aba)->insertWidget(1, valor);

    layoutDe(cc)->addWidget(new ui::Label(cc, QStringLiteral("lblTipoDocumentoPagfor"), QStringLiteral("Tipo de Documento")));
    grupo(cc, "rgTipoDocumentoPagfor", "", ds, "TIPO_DOCUMENTO", kTipoDocumentoPagfor);
    layoutDe(cc)->addWidget(new ui::Label(cc, QStringLiteral("lblHoraSaldoCC"), QStringLiteral("Hora Consulta Saldo")));
    edit(cc, "edtHoraSaldoCC", ds, "HORA_CONSULTA_SALDO");

    // CAMPO_LIVRE holds the titularity letter, and it decides which of the two purpose groups
    // below is seen: D shows AdrockRadioGroup4, anything else AdrockRadioGroup3.
    auto* tipo = grupo(doc, "AdrockRadioGroup2", "Tipo DOC/TED", ds, "CAMPO_LIVRE",
                       {{"C", "C (Outra Titularidade)"}, {"D", "D (Mesma Titularidade)"}});
    grupo(doc, "AdrockRadioGroup3", "Finalidade", ds, "FINALIDADE_DOC",
          {{"1", "Crédito em Conta Corrente"}, {"2", "Pagamento de Aluguel/Condomínios"}, {"3", "Pagamento de Duplicatas/Títulos"},
           {"4", "Pagamento de Dividendos"}, {"5", "Pagamento de Mensalidades Escolares"}, {"6", "Pagamento de Salários"},
           {"7", "Pagamento de Fornec/Honor."}, {"8", "Operações de Câmbio/Fundos/Bolsa Valores"}, {"9", "Repasse Arrec./Pagto Tributos"},
           {"10", "Transferência Internac. em Reais"}, {"11", "DOC/TED para Poupança"}, {"12", "DOC/TED para Depósito Judicial"},
           {"13", "Pensão Alimentícia"}, {"14", "Restituição de Imposto de Renda"}, {"99", "Outros"}});
    // Same holder: the purpose is the title's.
    auto* titulo = findComponent<ui::DBEdit>(QStringLiteral("dbeObservacaoPagfor"));
    // This group is bound to the title's data source, taken from the remarks edit, while
    // AdrockRadioGroup3 is bound to the instruction's. If that edit is not found, the group is
    // still made but stays unbound.
    grupo(doc, "AdrockRadioGroup4", "Finalidade", titulo ? titulo->dataSource() : nullptr, "FINALIDADE_DOC",
          {{"1", "Crédito em Conta Corrente"}, {"12", "DOC para Depósito Judicial"}});
    layoutDe(doc)->addWidget(new ui::Label(doc, QStringLiteral("lblHoraSaldoDoc"), QStringLiteral("Hora Consulta Saldo")));
    auto* hora = edit(doc, "AdrockDBDateTimeEdit4", ds, "HORA_CONSULTA_SALDO");

    // Click and exit do different work: the click only swaps the purpose groups, while the exit
    // fills an empty purpose and moves the focus.
    tipo->OnClick = [this] { AdrockRadioGroup2Click(); };
    hora->OnExit = [this] { AdrockDBDateTimeEdit4Exit(); };
    aoSairDoGrupoFormas(this, tipo, [this] { AdrockRadioGroup2Exit(); });
    aoSairDoGrupoFormas(this, component<ui::DBRadioGroup>(QStringLiteral("AdrockRadioGroup3")), [this] { AdrockRadioGroup3Exit(); });

    // The tracked titles (DDA): the payee's account type and the document type.
    if (auto* dda = findComponent<ui::TabSheet>(QStringLiteral("TabDDA"))) {
        auto* conta = grupo(dda, "cxDBRadioGroup10", "Tipo Conta", ds, "TIPO_CONTA", kTipoContaFormas);
        grupo(dda, "cxDBRadioGroup18", "Tipo Documento", ds, "TIPO_DOCUMENTO", kTipoDocumentoPagfor);
        // Leaving the account type leads on to the document type made just above, which
        // `cxDBRadioGroup10Exit` looks up by name.
        aoSairDoGrupoFormas(this, conta, [this] { cxDBRadioGroup10Exit(); });
    }
    // HSBC's account credit: the payee's account type.
    if (auto* hsbc = findComponent<ui::TabSheet>(QStringLiteral("TabSheet1"))) {
        auto* conta = grupo(hsbc, "AdrockDBRadioGroup6", "Tipo Conta", ds, "TIPO_CONTA", kTipoContaFormas);
        aoSairDoGrupoFormas(this, conta, [this] { AdrockDBRadioGroup6Exit(); });
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockDBRadioGroup6Exit()
{
    DBEdit5Exit();   // the same default as leaving the payee's CPF/CNPJ
}

// Leaving the account type proposes "01" (Nota Fiscal / Fatura) as the document type, but only
// when the field is blank and the row is being edited; a stored "04" stays. The focus moves on in
// either case, unless the document group is hidden, when nothing happens at all.
void TF_Titulo_Pagar_Detalhe_Modalidade::cxDBRadioGroup10Exit()
{
    auto* documento = component<QWidget>(QStringLiteral("cxDBRadioGroup18"));
    if (documento->isHidden()) return;
    Dataset& m = Instrucao();
    db::Field& f = m.fieldByName(QStringLiteral("TIPO_DOCUMENTO"));
    if (m.isEditing() && f.asString().trimmed().isEmpty()) f.setAsString(QStringLiteral("01"));
    ui::focusControl(documento);
}

// Fits the Pagfor pages to the instruction's MODALIDADE_PAGAMENTO. For example, 03 shows the DOC
// controls without the balance time and leaves the amount open, 07 shows the time and makes the
// amount read-only, and 08 shows the time with the amount open. Without the DOC page there is
// nothing to fit and it returns at once.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaLinhaPagfor()
{
    if (!findComponent<ui::TabSheet>(QStringLiteral("TabSheet_doc"))) return;
    Dataset& m = Instrucao();
    const QString c = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    auto mostra = [this](const char* nome, bool on) {
        if (auto* w = findComponent<QWidget>(QString::fromLatin1(nome))) w->setHidden(!on);
    };
    auto valorSoLeitura = [this](bool on) { ui::setReadOnly(component<ui::DBEdit>(QStringLiteral("DBEditValorPagfor")), on); };
    const bool doc = Despacho::EmLista(c, QStringLiteral("03, 07, 08"));
    // These two codes share one page and swap its controls: 01 shows the document type and hides
    // the balance time, 05 does the reverse. Other codes leave the four controls as they were.
    if (c == QLatin1String("01") || c == QLatin1String("05")) {
        mostra("lblTipoDocumentoPagfor", c == QLatin1String("01"));
        mostra("rgTipoDocumentoPagfor", c == QLatin1String("01"));
        mostra("lblHoraSaldoCC", c == QLatin1String("05"));
        mostra("edtHoraSaldoCC", c == QLatin1String("05"));
    }
    if (doc) {
        for (const char* g : {"AdrockRadioGroup2", "AdrockRadioGroup3", "AdrockRadioGroup4"}) component<QWidget>(QString::fromLatin1(g))->setEnabled(true);
        // No click happens when a row is loaded or its code changes, so the handler is called
        // directly to show the purpose group that fits the stored CAMPO_LIVRE.
        AdrockRadioGroup2Click();
        mostra("lblHoraSaldoDoc", c != QLatin1String("03"));
        mostra("AdrockDBDateTimeEdit4", c != QLatin1String("03"));
    }
    // Runs for each code, not just the listed ones, so that changing from 07 to 08 opens the
    // amount again.
    valorSoLeitura(Despacho::EmLista(c, QStringLiteral("02, 07, 31")));
    // A third party's boleto opens its own page: the only tab of the Pagfor pages.
    if (c == QLatin1String("31")) {
        auto* paginas = component<ui::PageControl>(QStringLiteral("PageControl2"));
        ui::TabSheet* terceiro = paginas->page(QStringLiteral("TabSheet_terceiro"));
        for (const char* n : {"TabSheet_cc", "TabSheet_doc", "TabSheet_ChequeOp", "TabDDA"}) paginas->page(QString::fromLatin1(n))->setTabVisible(false);
        terceiro->setTabVisible(true);
        paginas->setActivePage(terceiro);
        paginas->setHidden(false);
        // A payee bank already there shows its name and barcode type.
        if (m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).asFloat() > 0) BancoBoletoExit();
    }
}

// Reads the stored field and not the buttons, so it also serves a row that nobody has clicked on.
// Only "D" means same holder; "C", an empty value or anything else shows AdrockRadioGroup3.
// Exactly one of the two groups is left unhidden, which `AdrockRadioGroup2Exit` counts on when it
// picks where the focus goes.
void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockRadioGroup2Click()
{
    const bool mesma = Instrucao().fieldByName(QStringLiteral("CAMPO_LIVRE")).asString() == QLatin1String("D");
    component<QWidget>(QStringLiteral("AdrockRadioGroup3"))->setHidden(mesma);
    component<QWidget>(QStringLiteral("AdrockRadioGroup4"))->setHidden(!mesma);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockRadioGroup2Exit()
{
    Dataset& m = Instrucao();
    db::Field& f = m.fieldByName(QStringLiteral("FINALIDADE_DOC"));
    // A purpose already chosen, or a row not in edit, ends it here: nothing is written and the
    // focus stays where the user put it.
    if (!f.asString().trimmed().isEmpty() || !m.isEditing()) return;
    f.setAsString(QStringLiteral("1"));
    for (const char* g : {"AdrockRadioGroup3", "AdrockRadioGroup4"})
        if (auto* w = component<QWidget>(QString::fromLatin1(g)); !w->isHidden()) ui::focusControl(w);
}

// Leaving the purpose settles the account type. An empty TIPO_CONTA, "1" or "2" becomes "01"; any
// other value, such as "02", is kept and the focus is not moved. The move to AdrockDBRadioGroup1
// is skipped when the form has no such group.
void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockRadioGroup3Exit()
{
    Dataset& m = Instrucao();
    db::Field& f = m.fieldByName(QStringLiteral("TIPO_CONTA"));
    const QString t = f.asString().trimmed();
    if (!m.isEditing() || !(t.isEmpty() || t == QLatin1String("1") || t == QLatin1String("2"))) return;
    f.setAsString(QStringLiteral("01"));
    if (auto* w = findComponent<QWidget>(QStringLiteral("AdrockDBRadioGroup1"))) ui::focusControl(w);
}

// Leaving the balance time makes sure CAMPO_LIVRE holds a letter the group offers: anything but C
// or D becomes C, in line with the purpose group `AdrockRadioGroup2Click` shows for a value that
// is not D. The focus goes to the titularity group even when nothing was written.
void TF_Titulo_Pagar_Detalhe_Modalidade::AdrockDBDateTimeEdit4Exit()
{
    Dataset& m = Instrucao();
    db::Field& f = m.fieldByName(QStringLiteral("CAMPO_LIVRE"));
    if (m.isEditing() && f.asString() != QLatin1String("C") && f.asString() != QLatin1String("D")) f.setAsString(QStringLiteral("C"));
    ui::focusControl(component<QWidget>(QStringLiteral("AdrockRadioGroup2")));
}

// Acts only on a row in edit, for a launch form other than item 0, and when the paying bank is 33;
// otherwise the payee's bank stays as it is.
void TF_Titulo_Pagar_Detalhe_Modalidade::RestauraBancoFornecedorSantander(int item)
{
    Dataset& m = Instrucao();
    if (!m.isEditing() || item == 0 || m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger() != 33) return;
    // The supplier's own bank after the account credit forced Santander's: the stored
    // instruction's, else the supplier's, else that of the supplier's first active account.
    QVariant fornecedor;
    // Each step may be missing (the edit, its source, the dataset, the field); then `fornecedor`
    // stays an invalid QVariant and is bound like that.
    if (auto* e = findComponent<ui::DBEdit>(QStringLiteral("dbeObservacaoPagfor")); e && e->dataSource() && e->dataSource()->dataset())
        if (db::Field* f = e->dataSource()->dataset()->findField(QStringLiteral("CODIGO_FORNECEDOR"))) fornecedor = f->value();
    db::Query q;
    // A subquery without a row yields NULL, so each NVL falls through to the next source: with no
    // stored bank and a supplier whose bank is 1, the result is 1. MIN picks the active account
    // with the lowest ID. The supplier appears under two parameter names, and both must be bound.
    q.setSql(QStringLiteral(
        "SELECT NVL(NVL((SELECT TM.CODIGO_BANCO_FORNECEDOR FROM korva_fin.titulo_pagar_modalidade TM"
        " WHERE TM.ID_TITULO_PAGAR_MODALIDADE = :ID),"
        " (SELECT F.CODIGO_BANCO FROM korva_mat.fornecedor F WHERE F.CODIGO_FORNECEDOR = :FORNECEDOR)),"
        " (SELECT CC.CODIGO_BANCO FROM korva_fin.conta_corrente_entidade CC WHERE CC.ID_CONTA_CORRENTE_ENTIDADE ="
        "  (SELECT MIN(C2.ID_CONTA_CORRENTE_ENTIDADE) FROM korva_fin.conta_corrente_entidade C2"
        "   JOIN korva_mat.fornecedor F2 ON F2.ID_ENTIDADE = C2.ID_ENTIDADE WHERE F2.CODIGO_FORNECEDOR = :FORNECEDOR2 AND C2.ATIVA = 1)))"
        " BANCO FROM dual"));
    q.paramByName(QStringLiteral("ID")).setValue(m.fieldByName(QStringLiteral("ID_TITULO_PAGAR_MODALIDADE")).value());
    q.paramByName(QStringLiteral("FORNECEDOR")).setValue(fornecedor);
    q.paramByName(QStringLiteral("FORNECEDOR2")).setValue(fornecedor);
    q.open();
    // Selecting from dual gives a row even when no bank is found, so the NULL test is what catches
    // that case; both bank fields then keep their values.
    if (q.isEmpty() || q.field(0).isNull()) return;
    const QVariant banco = q.field(0).value();
    m.fieldByName(QStringLiteral("CODIGO_BANCO_FORNECEDOR")).setValue(banco);
    // The bank's name is rewritten together with its code, so that the two keep describing the
    // same bank.
    m.fieldByName(QStringLiteral("BANCO_CREDITO"))
        .setValue(BuscaValor(QStringLiteral("korva_fin.banco"), QStringLiteral("NOME"), QStringLiteral("CODIGO_BANCO"), {}, banco));
}

// Collects the row's bank, layout, code and state into a plain structure, lets the rule return
// field and value pairs, and writes them into the row. It does nothing outside insert or edit,
// which is why `editando` can be set to true outright.
void TF_Titulo_Pagar_Detalhe_Modalidade::AplicaEfeitosFormaLancamento(int item)
{
    Dataset& m = Instrucao();
    if (!m.isEditing()) return;
    // Must come before the effects: a bank field that the rule also sets then ends with the rule's
    // value, not the restored one.
    RestauraBancoFornecedorSantander(item);
    Despacho::Instrucao in;
    in.banco = m.fieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE")).asInteger();
    in.leiaute = d->leiaute_pagfor;
    in.codigo = m.fieldByName(QStringLiteral("MODALIDADE_PAGAMENTO")).asString();
    in.pagamentoFgts = m.fieldByName(QStringLiteral("PAGAMENTO_FGTS")).asInteger();
    in.novo = m.state() == db::DatasetState::Insert;
    in.editando = true;
    // The pairs are worked out once, before the first write, so no field written here changes the
    // effects that follow. An invalid value is the rule's way of asking for the field to be
    // cleared.
    for (const auto& [campo, valor] : Despacho::EfeitosFormaLancamento(in, item)) {
        db::Field& f = m.fieldByName(campo);
        if (!valor.isValid()) f.clear();
        else f.setValue(valor);
    }
}

// Completes pages that already exist: it names the payee edits, creates the missing ones, attaches
// the exit handlers and lastly builds the Pagfor pages. Tabs the form does not have are skipped.
void TF_Titulo_Pagar_Detalhe_Modalidade::MontaControlesFormas()
{
    db::DataSource* ds = component<ui::DBEdit>(QStringLiteral("DBEdit2"))->dataSource();
    // Sofisa and Banrisul name the edit of their payee panel; Pagfor and HSBC have their own.
    if (auto* e = findComponent<ui::DBEdit>(QStringLiteral("edtRazaotabSofisa"))) e->setObjectName(QStringLiteral("edtSofisaFavorecido"));
    if (auto* e = findComponent<ui::DBEdit>(QStringLiteral("edtRazaotabBanrisul"))) e->setObjectName(QStringLiteral("edtBanrisulFavorecido"));
    const std::pair<const char*, const char*> novos[] = {{"TabBradesco", "DBEdit32"}, {"TabHSBC", "DBEdit4"}};
    for (const auto& [aba, nome] : novos) {
        auto* pagina = findComponent<ui::TabSheet>(QString::fromLatin1(aba));
        if (!pagina || findComponent<ui::DBEdit>(QString::fromLatin1(nome))) continue;
        auto* e = new ui::DBEdit(pagina, QString::fromLatin1(nome));
        e->setDataSource(ds);
        e->setDataField(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO"));
        if (auto* l = qobject_cast<QVBoxLayout*>(pagina->layout())) {
            // Both inserts use position 0, so the label, inserted second, pushes the edit down to
            // 1 and stands above it.
            l->insertWidget(0, e);
            l->insertWidget(0, new ui::Label(pagina, QString(), QStringLiteral("Favorecido")));
        }
    }
    for (const char* nome : {"DBEdit32", "edtSofisaFavorecido", "edtBanrisulFavorecido"})
        if (auto* e = findComponent<ui::DBEdit>(QString::fromLatin1(nome))) e->OnExit = [this] { DBEdit32Exit(); };
    if (auto* e = findComponent<ui::DBEdit>(QStringLiteral("DBEdit4"))) e->OnExit = [this] { DBEdit4Exit(); };
    // HSBC: the payee's CPF/CNPJ below its name.
    auto* hsbc = findComponent<ui::TabSheet>(QStringLiteral("TabHSBC"));
    if (hsbc && !findComponent<ui::DBEdit>(QStringLiteral("DBEdit5"))) {
        auto* e = new ui::DBEdit(hsbc, QStringLiteral("DBEdit5"));
        e->setDataSource(ds);
        e->setDataField(QStringLiteral("CNPJ_CPF_FAVORECIDO"));
        if (auto* l = qobject_cast<QVBoxLayout*>(hsbc->layout())) {
            // Positions 0 and 1 are taken by the payee's name label and edit from the loop above.
            // Inserting twice at 2 leaves the CPF/CNPJ label at 2 and its edit at 3.
            l->insertWidget(2, e);
            l->insertWidget(2, new ui::Label(hsbc, QString(), QStringLiteral("CPF/CNPJ")));
        }
        e->OnExit = [this] { DBEdit5Exit(); };
    }
    MontaPaginasPagfor(ds);
}

// Proposes purpose "20" when the field is empty or only blanks; a purpose already there is kept.
// `AdrockDBRadioGroup6Exit` shares it, so whichever control is left first sets the default.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit5Exit()
{
    Dataset& m = Instrucao();
    db::Field& f = m.fieldByName(QStringLiteral("FINALIDADE_DOC"));
    if (m.isEditing() && f.asString().trimmed().isEmpty()) f.setAsString(QStringLiteral("20"));
}

// Shared by the payee-name edits of the tabs, HSBC's through `DBEdit4Exit`. A name that is not
// empty sets the person type to "F", replacing whatever it held; an empty name leaves the type
// alone.
void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit32Exit()
{
    Dataset& m = Instrucao();
    if (m.isEditing() && !m.fieldByName(QStringLiteral("RAZAO_SOCIAL_FAVORECIDO")).asString().isEmpty())
        m.fieldByName(QStringLiteral("TIPO_PESSOA_FAVORECIDO")).setAsString(QStringLiteral("F"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::DBEdit4Exit()
{
    DBEdit32Exit();
}
