// The third mapping window on the demo database: loading a processed NF-e or CT-e, the
// checks of its grid and the save that writes the invoice in one transaction.
#include "xml_import/ImportacaoXmlAutomatica.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"

#include "incoming_invoice/ModosImportacao.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"
#include "tests/support/xml_import/DocumentosFiscais.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Grid.h"
#include "platform/ui/NumEdit.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using Janela = TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo;
namespace xt = korva::test::xml;

// Opens the window on a document and reads back from the demo database what a save wrote. The
// usual path is abre() for the header and titles, DefineDataEntrada(), then DefineCategoria(),
// which maps the document's items into RxMemoryData, then changes to the grid rows and Grava().
class JanelaImportacao : public korva::test::BizDbTest {
protected:
    // The import modes are reset through a free function, so they live outside the window. They
    // are cleared before and after each test, because a mode left on by one would otherwise reach
    // the next.
    void SetUp() override { nota_entrada::ReiniciaModos(); }
    void TearDown() override { nota_entrada::ReiniciaModos(); }

    // Builds a window for company 1 in MS and feeds it the document. With carrega false it stops
    // before CarregaDadosNotaFiscal(), so a test can make that call inside its own try block and
    // catch the refusal there.
    std::unique_ptr<Janela> abre(const QString& texto, const QString& especie, bool carrega = true)
    {
        auto w = std::make_unique<Janela>(nullptr);
        // In automatic mode a refusal is raised as an error carrying its text; outside it, the
        // text goes to an error box, as ReducaoDoIcmsSoParaIcmsQueReduz shows for the reduction
        // check. It is set before the document goes in, so that the load already runs unattended.
        w->setModoAutomatico(true);
        w->CodigoEmpresa = 1;
        w->UfEmpresa = QStringLiteral("MS");
        w->nEspecie = especie;
        // The order matters: the bytes first, then the step for the document's kind, then the load
        // into the fields. A document that is not well formed already throws in the first two
        // steps, so it does so even with carrega false.
        w->CarregaXML(texto.toUtf8());
        w->ExecutaWS(especie);
        if (carrega)
            w->CarregaDadosNotaFiscal();
        return w;
    }
    QVariant valor(const QString& sql) { return conn().scalar(sql); }
    int conta(const QString& sql) { return valor(sql).toInt(); }
};

// Three items with three different ICMS groups, so the mapping has to deal with each. The
// packaging comes to 50 x 4 = 200 and the salt to 30 x 3 = 90; the first item keeps the defaults
// of ItemNFe. Tests that need the grid to find materials 1002 and 1003 for SUP-7302 and SUP-7303
// call fornecedorVendeTresMateriais() first.
std::vector<xt::ItemNFe> tresItens()
{
    xt::ItemNFe boi;   // deferred ICMS
    xt::ItemNFe caixa;
    caixa.cProd = QStringLiteral("SUP-7302");
    caixa.xProd = QStringLiteral("CAIXA DE PAPELAO");
    caixa.uCom = QStringLiteral("UN");
    caixa.qCom = 50;
    caixa.vUnCom = 4;
    caixa.grupoIcms = QStringLiteral("ICMS20");
    caixa.cstIcms = QStringLiteral("20");
    // The packaging's own base reduction, in percent; it belongs to group ICMS20, which the other
    // two items do not use.
    caixa.pRedBC = 10;
    xt::ItemNFe sal;
    sal.cProd = QStringLiteral("SUP-7303");
    sal.xProd = QStringLiteral("SAL MINERAL");
    sal.qCom = 30;
    sal.vUnCom = 3;
    sal.grupoIcms = QStringLiteral("ICMS60");
    sal.cstIcms = QStringLiteral("60");
    return {boi, caixa, sal};
}

TEST_F(JanelaImportacao, NFeCarregaCabecalhoFornecedorEDuplicatas)
{
    const QDate hoje = QDate::currentDate();
    // The two instalments add up to the document's total, 600 + 690 = 1290, and differ in value
    // and due date so that each title row can be told apart.
    const QString texto = xt::nfe(9101, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 600}, {QStringLiteral("002"), hoje.addDays(60), 690}});
    auto w = abre(texto, QStringLiteral("NFE"));
    EXPECT_EQ(EspecieDocumento(), QStringLiteral("NFe"));
    EXPECT_EQ(w->NumeroNota(), QStringLiteral("9101"));
    EXPECT_EQ(w->Especie(), QStringLiteral("55"));
    EXPECT_EQ(w->DataEmissao(), hoje.toString(QStringLiteral("dd/MM/yyyy")));
    EXPECT_EQ(w->ValorTotal(), QStringLiteral("1290.00"));
    EXPECT_TRUE(w->ChaveAcessoNFe().startsWith(QStringLiteral("NFe")));   // an NF-e Id is taken as written
    EXPECT_EQ(w->codFornec(), 101);
    EXPECT_EQ(w->NomeRemetente(), QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA"));
    EXPECT_EQ(w->UF(), QStringLiteral("MS"));
    EXPECT_EQ(w->UfDestinatario(), QStringLiteral("MS"));
    EXPECT_EQ(w->EspVol(), QStringLiteral("CAIXA"));
    EXPECT_TRUE(w->Confere());
    // An issue date taken from the document is locked against typing.
    // CTeDocumentosEmPapelPeloModeloEChaveDesconhecidaSoComAChave covers the opposite case, where
    // the document has none and the field stays open.
    EXPECT_FALSE(w->component<platform::ui::DateEdit>(QStringLiteral("edt_DataEmi"))->isEnabled());
    // The titles come from the document's instalments at load time, before any category is
    // entered. They keep the document's order here and are numbered from 1.
    ASSERT_EQ(w->RxMTitulos().recordCount(), 2);
    w->RxMTitulos().first();
    EXPECT_EQ(w->RxMTitulos()[QStringLiteral("Sequencial")].asInteger(), 1);
    EXPECT_EQ(w->RxMTitulos()[QStringLiteral("NumeroDuplicata")].asString(), QStringLiteral("001"));
    EXPECT_DOUBLE_EQ(w->RxMTitulos()[QStringLiteral("Valor")].asFloat(), 600);
    EXPECT_EQ(w->RxMTitulos()[QStringLiteral("DataVencimento")].asDateTime().date(), hoje.addDays(30));
    w->RxMTitulos().next();
    EXPECT_EQ(w->RxMTitulos()[QStringLiteral("Sequencial")].asInteger(), 2);
    EXPECT_EQ(w->RxMTitulos()[QStringLiteral("Fornecedor")].asFloat(), 101);
    EXPECT_TRUE(w->RxMemoryData().isEmpty());   // the items come with the category
}

TEST_F(JanelaImportacao, CTeCarregaChaveSemPrefixoEDocumentosReferenciados)
{
    // The key of an NF-e the CT-e refers to. It must come back unchanged in the related documents
    // grid, with the kind NFe.
    const QString chaveNFe = xt::chaveAcesso(55, QStringLiteral("11222333000181"), 9102, 1, QDate::currentDate());
    auto w = abre(xt::cte(QStringLiteral("3.00"), 8201, 350, {{QStringLiteral("FRETE"), 350}}, {chaveNFe}), QStringLiteral("CTE"));
    EXPECT_EQ(EspecieDocumento(), QStringLiteral("CTe"));
    EXPECT_EQ(w->ChaveAcessoNFe().size(), 44);   // "CTe" and the key: the key alone
    EXPECT_EQ(w->Especie(), QStringLiteral("57"));
    EXPECT_EQ(w->ValorTotal(), QStringLiteral("350.00"));
    EXPECT_EQ(w->cMunicipioOrigem(), QStringLiteral("5003702"));
    // isVisibleTo() asks whether the memo would show if the window did. Plain isVisible() is false
    // for every child of a window that is not open, so it would pass whatever the memo's own
    // state.
    EXPECT_FALSE(w->component<platform::ui::Memo>(QStringLiteral("Memo_OrdemCompra"))->isVisibleTo(w.get()));
    ASSERT_EQ(w->RxMemoryDocRelacionados().recordCount(), 1);
    w->RxMemoryDocRelacionados().first();
    EXPECT_EQ(w->RxMemoryDocRelacionados()[QStringLiteral("chaveacesso")].asString(), chaveNFe);
    EXPECT_EQ(w->RxMemoryDocRelacionados()[QStringLiteral("especie")].asString(), QStringLiteral("NFe"));
    // The CT-e's bill gives the title: the load counts from 1 and names it after the issuer;
    // the category exit's rebuild counts from 0.
    ASSERT_EQ(w->RxMTitulos().recordCount(), 1);
    w->RxMTitulos().first();
    EXPECT_DOUBLE_EQ(w->RxMTitulos()[QStringLiteral("Valor")].asFloat(), 350);
    EXPECT_EQ(w->RxMTitulos()[QStringLiteral("Sequencial")].asInteger(), 1);
    EXPECT_FALSE(w->NomeRemetente().isEmpty());
    EXPECT_EQ(w->RxMTitulos()[QStringLiteral("RazaoSocial")].asString(), w->NomeRemetente());
    // The rebuild replaces the titles instead of adding to them: the count stays 1 and does not
    // become 2. The number tells which of the two ways made the row, 1 for the load and 0 for the
    // rebuild.
    w->geraTitulosAutomaticos();
    ASSERT_EQ(w->RxMTitulos().recordCount(), 1);
    w->RxMTitulos().first();
    EXPECT_EQ(w->RxMTitulos()[QStringLiteral("Sequencial")].asInteger(), 0);
}

// The sender's paper invoices first, each kind by its model (none for another model), then
// its NF-e, one the company does not hold with the key alone; a CT-e without issue date
// leaves the date for the user.
TEST_F(JanelaImportacao, CTeDocumentosEmPapelPeloModeloEChaveDesconhecidaSoComAChave)
{
    const QString chave = xt::chaveAcesso(55, QStringLiteral("11222333000181"), 9109, 1, QDate::currentDate());
    QString texto = xt::cte(QStringLiteral("3.00"), 8209, 120, {{QStringLiteral("FRETE"), 120}}, {chave});
    // Two paper invoices that differ in every field, so a value read from the wrong one shows. The
    // dates are in XML order, year first, and are expected in the grid as dd/MM/yyyy: 2026-03-04
    // becomes 04/03/2026.
    const QString papel = QStringLiteral(
        "<infNF><mod>55</mod><serie>2</serie><nDoc>301</nDoc><dEmi>2026-03-04</dEmi><vNF>10.00</vNF></infNF>"
        "<infNF><mod>04</mod><serie>1</serie><nDoc>302</nDoc><dEmi>2026-03-05</dEmi><vNF>20.00</vNF></infNF>");
    // The insertion point depends on how the test document is written. If the marker were missing,
    // indexOf() would give -1 and the next step would have no valid position, so the test stops
    // here.
    ASSERT_TRUE(texto.contains(QStringLiteral("<infNFe><chave>")));
    // Replacing zero characters is an insertion: the paper invoices land in front of the NF-e key,
    // within the same group of the document.
    texto.replace(texto.indexOf(QStringLiteral("<infNFe><chave>")), 0, papel);
    // Removes the issue date element whole, so the load finds no date at all rather than an empty
    // one.
    texto.remove(QRegularExpression(QStringLiteral("<dhEmi>[^<]*</dhEmi>")));
    auto w = abre(texto, QStringLiteral("CTE"));
    // Two slashes are what the date field reads when it is empty: the separators of its mask
    // without digits. Code that tests this value for an empty string would take it for a date.
    EXPECT_EQ(w->DataEmissao(), QStringLiteral("//"));
    EXPECT_TRUE(w->component<platform::ui::DateEdit>(QStringLiteral("edt_DataEmi"))->isEnabled());
    auto& r = w->RxMemoryDocRelacionados();
    ASSERT_EQ(r.recordCount(), 3);
    // One row per related document, in grid order. Model 55 on paper gets no kind, model 04 gets
    // NFP, and the NF-e known by its key alone has NFe in both columns with the number 0 and
    // nothing else. Its key is made at run time, so the table leaves it empty and the comparison
    // below puts it in.
    const struct {
        const char *especie, *mod, *chave, *data, *serie;
        double nota;
    } esperados[] = {{"", "55", "", "04/03/2026", "2", 301}, {"NFP", "04", "", "05/03/2026", "1", 302}, {"NFe", "NFe", "", "", "", 0}};
    r.first();
    for (const auto& e : esperados) {
        SCOPED_TRACE(e.mod);
        EXPECT_EQ(r[QStringLiteral("especie")].asString(), QString::fromLatin1(e.especie));
        EXPECT_EQ(r[QStringLiteral("Mod")].asString(), QString::fromLatin1(e.mod));
        // The table's key wins if it has one. Otherwise the row with model NFe must hold the
        // generated key, and the paper rows must have an empty one.
        EXPECT_EQ(r[QStringLiteral("chaveacesso")].asString(), *e.chave ? QString::fromLatin1(e.chave)
                                                                         : (QString::fromLatin1(e.mod) == "NFe" ? chave : QString()));
        EXPECT_EQ(r[QStringLiteral("DataEmissao")].asString(), QString::fromLatin1(e.data));
        EXPECT_EQ(r[QStringLiteral("serie")].asString(), QString::fromLatin1(e.serie));
        EXPECT_DOUBLE_EQ(r[QStringLiteral("Nota")].asFloat(), e.nota);
        r.next();
    }
}

// Three ways for a document to be refused: two during the load into the fields, where the error's
// text is checked, and one while the XML is still being read. Each uses a fresh window, so a
// failed load leaves nothing behind for the next case.
TEST_F(JanelaImportacao, DocumentoRuimERecusadoNomeandoOMembro)
{
    // An issuer without entity, an amount that is no number, a date that is no date.
    QString semEntidade = xt::nfe(9103, tresItens(), {}, QDate::currentDate(), QStringLiteral("99888777000166"));
    // The load is left out here because its refusal is what the test is after; inside abre() it
    // would escape the try block below.
    auto w = abre(semEntidade, QStringLiteral("NFE"), false);
    try {
        w->CarregaDadosNotaFiscal();
        FAIL() << "sem entidade";
    } catch (const platform::db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Entidade não cadastrada"));
    }
    QString valorRuim = xt::nfe(9104, tresItens(), {{QStringLiteral("001"), QDate::currentDate(), 10}});
    // The amount 10 is written as 10.00 in the test document, and the replacement relies on that
    // exact text. If the format of the test document changes, nothing is replaced, the load passes
    // and the test fails at FAIL().
    valorRuim.replace(QStringLiteral("<vDup>10.00</vDup>"), QStringLiteral("<vDup>dez</vDup>"));
    auto w2 = abre(valorRuim, QStringLiteral("NFE"), false);
    try {
        w2->CarregaDadosNotaFiscal();
        FAIL() << "valor";
    } catch (const platform::db::Error& e) {
        // The error has to name the XML member that holds the bad value, so that the user can find
        // it in the document. The rest of the wording is left open.
        EXPECT_TRUE(e.message().contains(QStringLiteral("vDup"))) << e.message().toStdString();
    }
    // The elements are never closed, so the text is not a whole XML document. The base class is
    // expected because which exception type the reader raises is not part of the rule.
    EXPECT_THROW(abre(QStringLiteral("<nfeProc><NFe>"), QStringLiteral("NFE"), false), std::exception);
}

// The supplier's code (CfopDe) decides what the company's own code (CfopPara) may start with. For
// an NF-e, 6102 refuses 1102 but accepts 2102, while 5101 accepts 1101 but refuses 2101. For a
// CT-e the cases also change the carrier's state: MS, the company's own, refuses 2353, and SP
// accepts it.
TEST_F(JanelaImportacao, RegraDoCfopPeloPrimeiroDigito)
{
    struct Caso {
        const char* especie;
        const char* de;
        const char* para;
        const char* ufFornecedor;
        const char* recusa;   // "" passes
    };
    const Caso casos[] = {
        {"NFe", "6102", "1102", "MS", "Fora do Estado"},
        {"NFe", "6102", "2102", "MS", ""},
        {"NFe", "5101", "1101", "MS", ""},
        {"NFe", "5101", "2101", "MS", "Dentro do Estado"},
        {"NFe", "7101", "1101", "MS", "em Exportação"},
        {"NFe", "1102", "2102", "MS", ""},                 // no rule for a first digit 1
        {"CTe", "5352", "2353", "MS", "Dentro do Estado"}, // carrier of the company's own state
        {"CTe", "6352", "2353", "SP", ""},
    };
    auto w = abre(xt::nfe(9105, tresItens(), {}), QStringLiteral("NFE"));
    w->setConfere(false);   // the values go in without their checks
    for (const Caso& c : casos) {
        // EspecieDocumento() gives a reference to a value that is not held by the window, so it
        // can be assigned. Each case sets it anew, as the NF-e opened above left its own kind
        // there.
        EspecieDocumento() = QString::fromLatin1(c.especie);
        w->setUF(QString::fromLatin1(c.ufFornecedor));
        // Opens a row that is never posted; the cancel at the end of the loop drops it. Each case
        // therefore judges its own codes and leaves no row behind for the next one.
        w->RxMemoryData().append();
        w->RxMemoryData()[QStringLiteral("CfopDe")].setAsString(QString::fromLatin1(c.de));
        w->RxMemoryData()[QStringLiteral("CfopPara")].setAsString(QString::fromLatin1(c.para));
        if (*c.recusa) {
            try {
                w->verificaRegraCfop();
                // ADD_FAILURE() lets the loop go on, so the row is still cancelled and the
                // remaining cases still run. FAIL() would leave the whole test at the first bad
                // case.
                ADD_FAILURE() << c.de << " -> " << c.para;
            } catch (const platform::db::Error& e) {
                EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.recusa))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("O CFOP informado ") + QString::fromLatin1(c.para)));
            }
        } else {
            EXPECT_NO_THROW(w->verificaRegraCfop()) << c.de << " -> " << c.para;
        }
        w->RxMemoryData().cancel();
    }
}

// A base reduction is typed only for an ICMS that reduces its base (020, 070): unseen the
// refusal is raised; in the window it is shown in an error box and the reduction cleared.
TEST_F(JanelaImportacao, ReducaoDoIcmsSoParaIcmsQueReduz)
{
    namespace tui = korva::test::ui;
    // The two refusals have different texts: a code that does not reduce its base, such as 000,
    // and no code at all. The text is compared whole, so a change of wording in the window must be
    // made here too.
    const struct {
        const char* icms;
        const char* recusa;   // "" passes
    } casos[] = {
        {"020", ""},
        {"070", ""},
        {"000", "Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!"},
        {"", "Para informar uma % Redução é necessário informar o ICMS. Por Favor, Verifique!"},
    };
    auto w = abre(xt::nfe(9106, tresItens(), {}), QStringLiteral("NFE"));
    w->setConfere(false);   // the codes go in without their checks
    // The same cases run twice, first unseen and then as in the window, since only the way the
    // refusal reaches the user differs. One window serves both rounds, which is why the mode is
    // set at the top of each.
    for (bool vista : {false, true}) {
        w->setModoAutomatico(!vista);
        for (const auto& c : casos) {
            SCOPED_TRACE(testing::Message() << c.icms << (vista ? " na janela" : " sem janela"));
            w->RxMemoryData().append();
            w->RxMemoryData()[QStringLiteral("IcmsPara")].setAsString(QString::fromLatin1(c.icms));
            // A reduction already in the row gives the refusal something to clear. Without the 5
            // the field would be null from the start and the check after the refusal would prove
            // nothing.
            w->RxMemoryData()[QStringLiteral("ReducaoIcms")].setAsFloat(5);
            QVariant valor(12.5);
            const QString recusa = QString::fromUtf8(c.recusa);
            if (recusa.isEmpty()) {
                EXPECT_NO_THROW(w->cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(valor));
                // The value passed in must come out unchanged when it is accepted.
                EXPECT_DOUBLE_EQ(valor.toDouble(), 12.5);
            } else if (!vista) {
                try {
                    w->cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(valor);
                    ADD_FAILURE() << "aceitou";
                } catch (const platform::db::Error& e) {
                    EXPECT_EQ(e.message(), recusa);
                }
            } else {
                // The expected box is registered before the call, because the box opens while the
                // validation is still running and the test has no chance to step in.
                tui::dialogs().expect(platform::ui::MsgKind::Error, recusa);
                // In the window the text has gone into the box, so what leaves the method is
                // Abort, and the wording is checked on the box instead of on the exception.
                EXPECT_THROW(w->cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(valor), platform::db::Abort);
                EXPECT_TRUE(w->RxMemoryData()[QStringLiteral("ReducaoIcms")].isNull());
                // Guards the back() below, which must not be called on an empty list.
                ASSERT_FALSE(tui::dialogs().calls().empty());
                EXPECT_EQ(tui::dialogs().calls().back().text, recusa);
            }
            // An empty value always passes.
            QVariant vazio;
            EXPECT_NO_THROW(w->cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(vazio));
            w->RxMemoryData().cancel();
        }
    }
}

// Two windows are open at once, so equal keys for the same number would be seen. A key has to
// differ between windows and between numbers of one window, yet stay the same each time it is
// asked for.
TEST_F(JanelaImportacao, ChavesDaTabelaDeChavesSaoDeCadaJanela)
{
    auto a = abre(xt::nfe(9106, tresItens(), {}), QStringLiteral("NFE"));
    auto b = abre(xt::nfe(9107, tresItens(), {}), QStringLiteral("NFE"));
    EXPECT_NE(a->chaveClausula(1), b->chaveClausula(1));
    EXPECT_NE(a->chaveClausula(1), a->chaveClausula(2));
    EXPECT_EQ(a->chaveClausula(1), a->chaveClausula(1));
    // These three values count as fixed keys, so a generated key must not land on one of them.
    for (int fixa : {0, 98, 99})
        EXPECT_NE(a->chaveClausula(1), fixa);
}

// The demo's supplier 101 also sells the packaging and the salt under its own codes.
void fornecedorVendeTresMateriais(platform::db::Connection& c)
{
    // Only the link itself is given: material, supplier and the supplier's code. The tests that
    // use these links insert them before opening the window, so they are in place when the
    // category maps the items.
    c.execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor, codigo_material_fornecedor)"
                             " VALUES (1002, 101, 'SUP-7302')"));
    c.execute(QStringLiteral("INSERT INTO korva_mat.material_fornecedor (codigo_material, codigo_fornecedor, codigo_material_fornecedor)"
                             " VALUES (1003, 101, 'SUP-7303')"));
}

TEST_F(JanelaImportacao, GravaNotaItensTitulosEXmlNumaTransacao)
{
    fornecedorVendeTresMateriais(conn());
    const QDate hoje = QDate::currentDate();
    // The later instalment comes first in the document. The titles must still be numbered by due
    // date, so the 600 due in 30 days becomes 9110-1 and the 690 due in 60 days 9110-2; numbering
    // in document order would swap them.
    QString texto = xt::nfe(9110, tresItens(), {{QStringLiteral("002"), hoje.addDays(60), 690}, {QStringLiteral("001"), hoje.addDays(30), 600}});
    // A long document is stored whole, as received.
    texto.replace(QStringLiteral("<transp>"), QStringLiteral("<transp>") + QString(6000, u' '));
    auto w = abre(texto, QStringLiteral("NFE"));
    // The entry date goes in before the category, because entering the category maps the items and
    // the date decides which tax rules apply to them.
    w->DefineDataEntrada(hoje);
    w->DefineCategoria(QStringLiteral("2"));
    ASSERT_EQ(w->RxMemoryData().recordCount(), 3);
    const auto r = w->Grava();
    ASSERT_GT(r.sequencial, 0);
    // The number comes back as a double. QString::number() on a double keeps six significant
    // digits by default and would turn 1234567 into 1.23457e+06, so it is made a whole number
    // before it goes into the SQL.
    const QString n = QString::number(qlonglong(r.sequencial));
    EXPECT_EQ(conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = ") + n), 3);
    EXPECT_EQ(valor(QStringLiteral("SELECT especie || '/' || situacao || '/' || importada FROM korva_mat.nota_entrada"
                                   " WHERE sequencial_nota_entrada = ") + n).toString(),
              QStringLiteral("NFe/A/1"));
    // Compared with the text after the padding was added, so a document that was cut, trimmed or
    // written out again from its parsed form would differ.
    EXPECT_EQ(valor(QStringLiteral("SELECT arquivo_xml FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = ") + n).toString(),
              texto);
    // Titles numbered by due date.
    EXPECT_EQ(valor(QStringLiteral("SELECT numero_titulo FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = ") + n
                    + QStringLiteral(" AND valor = 600")).toString(),
              QStringLiteral("9110-1"));
    EXPECT_EQ(valor(QStringLiteral("SELECT numero_titulo FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = ") + n
                    + QStringLiteral(" AND valor = 690")).toString(),
              QStringLiteral("9110-2"));
    // No transaction was opened by the test, so the save has to end the one it started. The case
    // of a caller that holds its own is in FalhaDaGravacaoNaoDeixaNadaEOTransacaoAlheiaFicaAberta.
    EXPECT_FALSE(db().inTransaction());
}

// The items' tax treatment as the save writes it: an IPI situation the company does not hold
// is credited, its value recomputed unrounded while VALOR_IPI keeps the document's; a base
// left at 0 is the item's parts each rounded to the cent; a PIS/COFINS situation taxed at
// rate zero credits nothing; without the entry-tax rules the values stay released and no
// rule is named.
TEST_F(JanelaImportacao, TributacaoDosItensGravados)
{
    fornecedorVendeTresMateriais(conn());
    const QDate hoje = QDate::currentDate();
    auto w = abre(xt::nfe(9111, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 1290}}), QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate(2023, 6, 1));   // before the demo's entry-tax rules
    w->DefineCategoria(QStringLiteral("2"));
    // Makes sure the old entry date really falls outside the entry-tax rules. With a rule in force
    // the values expected below would come from it and not from the rows.
    ASSERT_FALSE(w->vImpostoEntradaAutomatico());
    auto& g = w->RxMemoryData();
    // Writes the given columns into the row of one supplier code. An ASSERT returns from the
    // function it stands in, here the lambda: a code that is not found is reported, but the test
    // itself goes on.
    const auto linha = [&](const char* codigo, const std::vector<std::pair<const char*, QVariant>>& valores) {
        ASSERT_TRUE(g.locate(QStringLiteral("ProdutoDe"), std::vector<QVariant>{QString::fromLatin1(codigo)})) << codigo;
        g.edit();
        for (const auto& [coluna, v] : valores)
            g[QString::fromLatin1(coluna)].setValue(v);
        g.post();
    };
    // The checks are off while the rows are filled, since values such as the IPI code 999 are put
    // in on purpose, and are switched on again before the save.
    w->setConfere(false);
    // Codes the category's tables do not map, as the user would type them.
    for (g.first(); !g.eof(); g.next()) {
        g.edit();
        // Columns the category already mapped keep their codes; only the empty ones get these.
        for (const auto& [coluna, codigo] : {std::pair{"CfopPara", "1101"}, std::pair{"IcmsPara", "000"},
                                             std::pair{"IpiPara", "049"}, std::pair{"CofinsPara", "50"}})
            if (g[QString::fromLatin1(coluna)].asString().isEmpty())
                g[QString::fromLatin1(coluna)].setAsString(QString::fromLatin1(codigo));
        g.post();
    }
    // The row for material 1002. The item's total is 50 x 4 + 5 of IPI = 205. The IPI on the
    // stored base is 10 % of 123.45, which does not match the document's 5, so the two IPI columns
    // can be told apart. The PIS and COFINS rates 1.65 and 7.6 are typed but must be stored as 0,
    // as code 73 credits nothing.
    linha("SUP-7302", {{"IpiPara", QStringLiteral("999")}, {"AliquotaIPI", 10.0}, {"BaseCalculoIPI", 123.45},
                       {"ValorIPI", 5.0}, {"CofinsPara", QStringLiteral("73")}, {"PisPara", QStringLiteral("73")}, {"AliquotaPis", 1.65},
                       {"AliquotaCofins", 7.6}});
    // The row for material 1003, with a base of 0 to be rebuilt from its parts. Rounded one by
    // one, 100.004, 0.004 and 0.004 give 100.00 + 0.00 + 0.00 = 100; rounding their sum of 100.012
    // would give 100.01, which the expected base of 100 rules out.
    linha("SUP-7303", {{"IpiPara", QStringLiteral("999")}, {"AliquotaIPI", 0.0}, {"BaseCalculoIPI", 0.0}, {"ValorIPI", 0.0},
                       {"ProdutoValor", 100.004}, {"DescontoItem", 0.0}, {"DespesasAcessorias", 0.004},
                       {"ValorFrete", 0.004}});
    w->setConfere(true);
    const auto r = w->Grava();
    ASSERT_GT(r.sequencial, 0);
    // arg() fills the lowest marker that is left. This call puts the invoice number in place of
    // %1, and each later item.arg() puts a material in place of %2.
    const QString item = QStringLiteral(" FROM korva_mat.item_entrada WHERE sequencial_nota_entrada = %1 AND codigo_material = %2")
                             .arg(qlonglong(r.sequencial));
    // NVL turns a null into -1. Read directly, a null would become 0 and pass for a stored zero;
    // this way an expected 0 means a real 0, and an expected -1, as for the three rule columns,
    // means that nothing was stored.
    const auto numero = [&](int material, const char* coluna) {
        return valor(QStringLiteral("SELECT NVL(%1, -1)").arg(QString::fromLatin1(coluna)) + item.arg(material)).toDouble();
    };
    struct Caso {
        int material;
        const char* coluna;
        double esperado;
    };
    // VALOR_IPI_NFE is 10 % of 123.45 (12.345), stored in the column's cents.
    for (const Caso& c : {Caso{1002, "credita_ipi", 1}, Caso{1002, "aliquota_ipi_nfe", 10}, Caso{1002, "base_calculo_ipi", 123.45},
                          Caso{1002, "valor_ipi", 5}, Caso{1002, "valor_ipi_nfe", 12.35}, Caso{1002, "valor_total", 205},
                          Caso{1002, "credita_pis", 0}, Caso{1002, "credita_cofins", 0}, Caso{1002, "aliquota_pis", 0},
                          Caso{1002, "aliquota_cofins", 0}, Caso{1002, "valor_pis_nfe", 0}, Caso{1002, "valor_cofins_nfe", 0},
                          Caso{1003, "credita_ipi", 1}, Caso{1003, "base_calculo_ipi", 100},
                          Caso{1002, "liberado_valor_icms_nfe", 1}, Caso{1002, "liberado_valor_ipi_nfe", 1},
                          Caso{1002, "liberado_valor_pis_nfe", 1}, Caso{1002, "liberado_valor_cofins_nfe", 1},
                          Caso{1002, "liberado_valor_iss", 1}, Caso{1002, "id_parametro_imp_ent_icms", -1},
                          Caso{1002, "id_parametro_imp_ent_ipi", -1}, Caso{1002, "id_parametro_imp_ent_piscofins", -1}})
        EXPECT_NEAR(numero(c.material, c.coluna), c.esperado, 1e-9) << c.material << " " << c.coluna;
    // This column stays null even though the row had an ICMS code when it was saved.
    EXPECT_TRUE(valor(QStringLiteral("SELECT situacao_tributaria_icms") + item.arg(1002)).isNull());
}

// The titles' local company in this window: the user's own for the company, else the
// company itself; the company's default for payable titles is not this window's rule.
TEST_F(JanelaImportacao, EmpresaLocalDosTitulosPeloUsuarioOuAEmpresa)
{
    fornecedorVendeTresMateriais(conn());
    // The company's default is set to 2 on purpose. If the window used it, the first case would
    // give 2 instead of the expected 1.
    conn().execute(QStringLiteral("UPDATE korva_fin.parametros SET codigo_empresa_local_tit_pagar = 2 WHERE codigo_empresa = 1"));
    // The order of the cases matters. The second one inserts the user's row, which stays for the
    // rest of the test, so the case without it has to come first. Each has its own invoice number,
    // so the two saves write two different invoices.
    const struct {
        const char* nome;
        QVariant doUsuario;
        int esperada;
        int numero;
    } casos[] = {{"sem a do usuario", {}, 1, 9112}, {"a do usuario", 2, 2, 9113}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // An empty QVariant means that the user has no local company for company 1, and no row is
        // inserted. USER in the SQL is the database user of the connection.
        if (c.doUsuario.isValid())
            conn().execute(QStringLiteral("INSERT INTO korva_fin.parametro_local_cobranca (usuario, codigo_empresa, codigo_empresa_local)"
                                          " VALUES (USER, 1, :1)"),
                           {c.doUsuario});
        const QDate hoje = QDate::currentDate();
        auto w = abre(xt::nfe(c.numero, tresItens(), {{QStringLiteral("001"), hoje.addDays(30), 1290}}), QStringLiteral("NFE"));
        w->DefineDataEntrada(hoje);
        w->DefineCategoria(QStringLiteral("2"));
        const double s = w->Grava().sequencial;
        ASSERT_GT(s, 0);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT codigo_empresa_local FROM korva_fin.titulo_pagar WHERE sequencial_nota_entrada = :1"),
                                {s}).toInt(),
                  c.esperada);
    }
}

// The item grid holds the supplier's code in 20 characters: a longer code shows and is
// linked by its first 20, and a code of 20 stays whole.
TEST_F(JanelaImportacao, CodigoDoFornecedorGuardadoEmVinteCaracteres)
{
    // The long code has 60 characters and is cut to CX-PAPELAO-ONDULADO-, with the last hyphen as
    // the 20th. The other code shares its first 11 characters but not its first 20, so the two
    // stay apart after the cut.
    const QString longo = QStringLiteral("CX-PAPELAO-ONDULADO-DUPLO-40X30X20-REFORCADO-LOTE-2026-00060");
    const QString vinte = QStringLiteral("CX-PAPELAO-20-CHARS!");
    ASSERT_EQ(vinte.size(), 20);
    std::vector<xt::ItemNFe> itens = tresItens();
    itens.resize(2);
    itens[0].cProd = longo;
    itens[1].cProd = vinte;
    auto w = abre(xt::nfe(9114, itens, {}), QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    ASSERT_EQ(w->RxMemoryData().recordCount(), 2);
    QStringList codigos;
    for (w->RxMemoryData().first(); !w->RxMemoryData().eof(); w->RxMemoryData().next())
        codigos << w->RxMemoryData()[QStringLiteral("ProdutoDe")].asString();
    EXPECT_EQ(codigos, (QStringList{longo.left(20), vinte}));
    // The row with the 20-character code has done its part and is taken out, so that the save
    // deals with the cut code alone.
    ASSERT_TRUE(w->RxMemoryData().locate(QStringLiteral("ProdutoDe"), vinte));
    w->RxMemoryData().remove();
    ASSERT_TRUE(w->RxMemoryData().locate(QStringLiteral("ProdutoDe"), longo.left(20)));
    w->RxMemoryData().edit();
    w->RxMemoryData()[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1003"));
    // Setting ProdutoPara may already have ended the edit of the row, so it is posted only if it
    // is still open.
    if (w->RxMemoryData().isEditing())
        w->RxMemoryData().post();
    ASSERT_GT(w->Grava().sequencial, 0);
    // Looked up by the cut code, the form in which the link is stored. A later document with the
    // same long code is cut the same way and so can find this link again.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT codigo_material FROM korva_mat.material_fornecedor WHERE codigo_fornecedor = 101"
                                           " AND codigo_material_fornecedor = :1"),
                            {longo.left(20)})
                  .toInt(),
              1003);
    // A new link carries its own key, the material's name and unit; a learnt mapping its key.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.material_fornecedor m JOIN korva_mat.material t"
                                           " ON t.codigo_material = m.codigo_material WHERE m.codigo_fornecedor = 101"
                                           " AND m.codigo_material_fornecedor = :1 AND m.sequencial_material_fornecedor > 0"
                                           " AND m.descricao IS NOT NULL AND m.codigo_unidade_medida = t.codigo_unidade_medida"),
                            {longo.left(20)})
                  .toInt(),
              1);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM korva_mat.depara_natureza_operacao"
                                           " WHERE sequencial_categoria_entrada = 2 AND id_depara_natureza_operacao IS NULL"))
                  .toInt(),
              0);
}

// Two codes the user swaps between their materials: the first row's new link takes the code
// off the other material, whose row then links its own code afresh (the links the save read
// before its first row are stale once it writes one).
TEST_F(JanelaImportacao, CodigosTrocadosEntreMateriaisSaoAprendidosOsDois)
{
    fornecedorVendeTresMateriais(conn());
    // Each material also bought in the other's unit.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.material_unidade_compra (codigo_material, codigo_unidade_medida,"
                                  " fator_conversao) VALUES (1003, 'UN', 2)"));
    // After the swap a line in UN goes to material 1003 and a line in KG to 1002. A unit without
    // conversion stops the save, as TON does in
    // FalhaDaGravacaoNaoDeixaNadaEOTransacaoAlheiaFicaAberta, so both conversions must exist for
    // the links to be reached.
    conn().execute(QStringLiteral("INSERT INTO korva_mat.material_unidade_compra (codigo_material, codigo_unidade_medida,"
                                  " fator_conversao) VALUES (1002, 'KG', 3)"));
    std::vector<xt::ItemNFe> itens = tresItens();
    itens.erase(itens.begin());   // the packaging (SUP-7302) and the salt (SUP-7303)
    auto w = abre(xt::nfe(9115, itens, {}), QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    ASSERT_EQ(w->RxMemoryData().recordCount(), 2);
    // The links start as SUP-7302 to 1002 and SUP-7303 to 1003, and the rows ask for the opposite.
    // Each row thus claims a material that is linked to the other row's code.
    for (const auto& [de, para] : {std::pair{"SUP-7302", "1003"}, std::pair{"SUP-7303", "1002"}}) {
        ASSERT_TRUE(w->RxMemoryData().locate(QStringLiteral("ProdutoDe"), QString::fromLatin1(de)));
        w->RxMemoryData().edit();
        w->RxMemoryData()[QStringLiteral("ProdutoPara")].setAsString(QString::fromLatin1(para));
        if (w->RxMemoryData().isEditing())
            w->RxMemoryData().post();
    }
    ASSERT_GT(w->Grava().sequencial, 0);
    // Asked by code rather than by material, so a code that kept its old link, or lost its link
    // without getting a new one, shows in the result.
    const QString vinculo = QStringLiteral("SELECT codigo_material FROM korva_mat.material_fornecedor WHERE codigo_fornecedor = 101"
                                           " AND codigo_material_fornecedor = :1");
    EXPECT_EQ(conn().scalar(vinculo, {QStringLiteral("SUP-7302")}).toInt(), 1003);
    EXPECT_EQ(conn().scalar(vinculo, {QStringLiteral("SUP-7303")}).toInt(), 1002);
}

// Leaving the category field again with the category the items were mapped for keeps the
// category's flags: the service header, the remittance column and its check.
TEST_F(JanelaImportacao, CategoriaDeixadaDeNovoMantemSeusIndicadores)
{
    // Category 2 is given both flags here, so a value of 1 in the window can be traced to the
    // category.
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET servicos = 1, realizar_apontamento_ret_rem = 1"
                                  " WHERE sequencial_categoria_entrada = 2"));
    auto w = abre(xt::nfe(9115, tresItens(), {}), QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    // The first round reads the flags after DefineCategoria(), the second after the field was left
    // once more with the same category. An exit that clears the flags before it notices that
    // nothing changed would fail in the second round.
    for (int vez = 1; vez <= 2; ++vez) {
        EXPECT_EQ(w->vCategoriaServico(), 1) << vez;
        EXPECT_EQ(w->vRealizaApontamentoRetornoNotaRemessa(), 1) << vez;
        EXPECT_TRUE(w->component<platform::ui::Grid>(QStringLiteral("cxGrid1DBBandedTableView1"))->column(QStringLiteral("NotaRemessa"))->visible) << vez;
        w->edt_CategoriaEntradaExit();
    }
}

// Mapped with category 2, left with the return category 1 and then with 2 again: the save
// writes category 2 with its supplier, not the return category's row left open in between.
TEST_F(JanelaImportacao, CategoriaDoMapeamentoDeNovoReabreSuaLinha)
{
    // With this flag category 1 is a return category. Entering it below is not expected to raise
    // an error, while without the flag it stops on a missing ICMS rule in
    // PassagemQueFalhouPodeSerRefeitaSemReabrirAJanela.
    conn().execute(QStringLiteral("UPDATE korva_mat.categoria_nota_entrada SET devolucao = 1 WHERE sequencial_categoria_entrada = 1"));
    fornecedorVendeTresMateriais(conn());
    auto w = abre(xt::nfe(9116, tresItens(), {}), QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    ASSERT_EQ(w->RxMemoryData().recordCount(), 3);
    w->DefineCategoria(QStringLiteral("1"));
    w->DefineCategoria(QStringLiteral("2"));
    // Read in the window before the save, so an error here tells a wrong category in the field
    // from a wrong row written by Grava().
    EXPECT_EQ(w->SeqCategoriaEntrada().toInt(), 2);
    // Rows that were left without a material get 1003, so that the save is not held up by a
    // missing one and gets as far as the header.
    for (w->RxMemoryData().first(); !w->RxMemoryData().eof(); w->RxMemoryData().next())
        if (w->RxMemoryData()[QStringLiteral("ProdutoPara")].asString().isEmpty()) {
            w->RxMemoryData().edit();
            w->RxMemoryData()[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1003"));
            if (w->RxMemoryData().isEditing())
                w->RxMemoryData().post();
        }
    const double s = w->Grava().sequencial;
    ASSERT_GT(s, 0);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT sequencial_categoria_entrada FROM korva_mat.nota_entrada"
                                           " WHERE sequencial_nota_entrada = :1"),
                            {s})
                  .toInt(),
              2);
    // No client on the invoice shows that the header was filled from the supplier's side, as
    // category 2 asks, and not from the return category.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT codigo_cliente FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                              {s})
                    .isNull());
}

// A CT-e service the category has no parameter for is learnt with the item's codes and the
// rates the item was written with: an ICMS situation without credit stores rate 0, not the
// document's 12 %.
TEST_F(JanelaImportacao, ParametroDoCTeAprendeAsAliquotasDoItemGravado)
{
    auto w = abre(xt::cte(QStringLiteral("3.00"), 8311, 350, {{QStringLiteral("Taxa de Descarga"), 350}}), QStringLiteral("CTE"));
    w->DefineDataEntrada(QDate(2023, 12, 1));   // the category's tables, not the entry-tax rules
    w->DefineCategoria(QStringLiteral("3"));
    ASSERT_EQ(w->RxMemoryData().recordCount(), 1);
    auto& d = w->RxMemoryData();
    d.first();
    d.edit();
    // The material goes in first and the codes after it, so nothing that choosing the material
    // writes into the row can replace them. If the choice ended the edit, the row is opened again
    // before the codes are set.
    d[QStringLiteral("ProdutoPara")].setAsString(QStringLiteral("1010"));
    if (!d.isEditing())
        d.edit();
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CfopPara", "1352"}, {"IcmsPara", "090"}, {"IpiPara", "003"}, {"CofinsPara", "50"}})
        d[QString::fromLatin1(campo)].setAsString(QString::fromLatin1(valor));
    // The rate as the document would give it. Code 090 gives no credit, so the item is written
    // with 0, and the parameter must learn that 0 and not the 12.
    d[QStringLiteral("AliquotaIcms")].setAsFloat(12);
    if (d.isEditing())
        d.post();
    ASSERT_GT(w->Grava().sequencial, 0);
    // The service came as "Taxa de Descarga" and is looked up in capitals: the parameter is stored
    // under the upper-case description.
    const QVariant aliquota = valor(QStringLiteral("SELECT aliquota_icms FROM korva_mat.parametro_import_xml_cte"
                                                   " WHERE sequencial_categoria_entrada = 3 AND material_descricao_de = 'TAXA DE DESCARGA'"));
    ASSERT_TRUE(aliquota.isValid() && !aliquota.isNull());
    EXPECT_DOUBLE_EQ(aliquota.toDouble(), 0);
    EXPECT_EQ(valor(QStringLiteral("SELECT cst_icms FROM korva_mat.parametro_import_xml_cte"
                                   " WHERE material_descricao_de = 'TAXA DE DESCARGA'"))
                  .toString(),
              QStringLiteral("090"));
}

// The hint "* Preencher a Data de Entrada e Categoria..." shows until both the entry date
// and a whole category other than 0 are there, following the typing in the category field.
TEST_F(JanelaImportacao, DicaDePreenchimentoSegueDataECategoria)
{
    auto w = abre(xt::nfe(9116, tresItens(), {}), QStringLiteral("NFE"));
    EXPECT_EQ(w->component<platform::ui::Label>(QStringLiteral("lbPreenchimento"))->text(), QStringLiteral("* Preencher a Data de Entrada e Categoria para os ítens serem exibidos"));
    // isHidden() gives the label's own state and does not depend on the window being open;
    // isVisible() would be false here in either case.
    EXPECT_FALSE(w->component<platform::ui::Label>(QStringLiteral("lbPreenchimento"))->isHidden());
    w->DefineDataEntrada(QDate::currentDate());
    EXPECT_FALSE(w->component<platform::ui::Label>(QStringLiteral("lbPreenchimento"))->isHidden());   // no category yet
    // Each step starts from the state the last one left, so the hint has to hide and come back: 2
    // hides it, 0 and an empty field show it again, and 3 hides it once more.
    for (const auto& [texto, oculta] : std::vector<std::pair<QString, bool>>{{"2", true}, {"0", false}, {"", false}, {"3", true}}) {
        // The text changes without the field being left, so the hint has to react to the typing
        // itself and not to the exit that maps the items.
        w->component<platform::ui::TNumEdit>(QStringLiteral("edt_CategoriaEntrada"))->setText(texto);
        EXPECT_EQ(w->component<platform::ui::Label>(QStringLiteral("lbPreenchimento"))->isHidden(), oculta) << texto.toStdString();
    }
}

TEST_F(JanelaImportacao, FalhaDaGravacaoNaoDeixaNadaEOTransacaoAlheiaFicaAberta)
{
    fornecedorVendeTresMateriais(conn());
    // The number of invoices is compared with the number at the start, so the test does not depend
    // on how many the demo database already holds.
    const auto notas = [&] { return conta(QStringLiteral("SELECT COUNT(*) FROM korva_mat.nota_entrada")); };
    const int antes = notas();
    auto w = abre(xt::nfe(9111, tresItens(), {{QStringLiteral("001"), QDate::currentDate(), 1290}}), QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    w->DefineCategoria(QStringLiteral("2"));
    // The last item's unit has no conversion: the save fails after the header was written.
    w->RxMemoryData().last();
    w->RxMemoryData().edit();
    w->RxMemoryData()[QStringLiteral("UnidadeMedida")].setAsString(QStringLiteral("TON"));
    w->RxMemoryData().post();
    try {
        w->Grava();
        FAIL();
    } catch (const platform::db::Error& e) {
        // The error starts with the invoice number, so that in an import of several documents the
        // user can tell which one failed; the cause follows it.
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Erro ao importar nota 9111 - Atenção! Para a conversão de unidade")))
            << e.message().toStdString();
    }
    // The header was already written when the unit was refused, so an equal count means that the
    // failed save took it back.
    EXPECT_EQ(notas(), antes);
    // A transaction the caller holds is joined: neither committed nor rolled back here.
    db().startTransaction();
    // The same window is used again after its failed save. The grid still holds the rows, and the
    // unit of the row that stopped it is put right.
    w->RxMemoryData().edit();
    w->RxMemoryData()[QStringLiteral("UnidadeMedida")].setAsString(QStringLiteral("KG"));
    w->RxMemoryData().post();
    w->Grava();
    EXPECT_TRUE(db().inTransaction());
    // The caller's rollback has to remove the invoice. Had Grava() committed on its own, the count
    // would stay one higher than at the start.
    db().rollback();
    EXPECT_EQ(notas(), antes);
}

TEST_F(JanelaImportacao, PassagemQueFalhouPodeSerRefeitaSemReabrirAJanela)
{
    fornecedorVendeTresMateriais(conn());
    auto w = abre(xt::nfe(9113, tresItens(), {}), QStringLiteral("NFE"));
    w->DefineDataEntrada(QDate::currentDate());
    // Category 1 (cattle) has no ICMS rule for the packaging: the pass stops on it.
    try {
        w->DefineCategoria(QStringLiteral("1"));
        FAIL();
    } catch (const platform::db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("Regra de impostos de ICMS"))) << e.message().toStdString();
    }
    // The pass is all or nothing: items mapped before the one that failed are not left in the
    // grid.
    EXPECT_TRUE(w->RxMemoryData().isEmpty());
    // old_Categoria() holds the category the items were mapped for, and 0 means none. If the
    // failed pass had left 1 here, leaving the field with 1 again would count as no change and the
    // items would not be mapped.
    EXPECT_EQ(w->old_Categoria(), 0);
    // The rules are added; leaving the field again maps the whole document.
    conn().execute(QStringLiteral(
        "INSERT INTO korva_fis.parametro_imp_ent_icms (id_parametro_imp_ent_icms, sequencial_categoria_entrada, uf_origem,"
        " uf_destino, data_inicial, codigo_natureza_operacao, codigo_situacao_tributaria, aliquota, credita_icms,"
        " usuario_criacao, data_criacao) VALUES (korva_fis.sq_parametro_imp_ent_icms.NEXTVAL, 1, 'MS', 'MS',"
        " TO_DATE('01/01/2024', 'DD/MM/YYYY'), 1101, '000', 17, 1, 'KORVA', SYSDATE)"));
    conn().execute(QStringLiteral(
        "INSERT INTO korva_fis.parametro_imp_ent_piscofins (id_parametro_imp_ent_piscofins, sequencial_categoria_entrada,"
        " data_inicial, codigo_base_credito, codigo_tipo_credito, codigo_situacao_tributaria, aliquota_pis, aliquota_cofins,"
        " credito_presumido, credita_pis, credita_cofins, usuario_criacao, data_criacao) VALUES"
        " (korva_fis.sq_parametro_imp_ent_piscofins.NEXTVAL, 1, TO_DATE('01/01/2024', 'DD/MM/YYYY'), 2, 101, '70', 0, 0, 0, 0, 0,"
        " 'KORVA', SYSDATE)"));
    // The new rules match this document: from MS to MS, and in force since 2024 with no end date,
    // so they cover today's entry date.
    w->DefineCategoria(QStringLiteral("1"));
    EXPECT_EQ(w->RxMemoryData().recordCount(), 3);
    EXPECT_EQ(w->old_Categoria(), 1);
}

TEST_F(JanelaImportacao, TitulosConferemComOTotalEmCentavos)
{
    struct Caso {
        double a, b;
        bool confere;
    };
    // In cents, 100 + 99.996 = 199.996 is 200.00 and agrees with the total, while 100 + 99.99 =
    // 199.99 is one cent short and is refused.
    for (const Caso c : {Caso{100.0, 99.996, true}, Caso{100.0, 99.99, false}}) {
        auto w = abre(xt::nfe(9112, tresItens(), {{QStringLiteral("001"), QDate::currentDate(), c.a}, {QStringLiteral("002"), QDate::currentDate(), c.b}}),
                      QStringLiteral("NFE"));
        // Replaces the document's own total, which neither pair of instalments would match.
        w->setValorTotal(QStringLiteral("200.00"));
        if (c.confere)
            EXPECT_NO_THROW(w->verificaTitulos());
        else
            EXPECT_THROW(w->verificaTitulos(), platform::db::Error);
    }
}

} // namespace
