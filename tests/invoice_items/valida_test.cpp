// Item tax checks: CFOP, PIS/COFINS credits, natural-person suppliers, the ICMS, IPI and
// PIS/COFINS situations with their edits and release boxes, the ICMS relief split and the
// interstate-difference form and formulas.
#include "invoice_items/U_Valida_Item_Entrada.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/DataSource.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QPalette>

using korva::test::BizDbTest;
using platform::db::FieldKind;

namespace {

// The base colour of a released value edit. liberado() compares with it exactly, so a new release
// colour in the checks has to be changed here too.
const QColor kAmarelo(0xFF, 0xFF, 0xAE);

// The item row with the tax fields the checks read and write, its edits and release boxes,
// and a dialog double that records the messages.
class Checks : public BizDbTest {
protected:
    // Members are destroyed in reverse order, so the edits and boxes go before the data source and
    // the table they are bound to. Keep the table first.
    platform::db::MemTable item;
    platform::db::DataSource ds{&item};
    platform::ui::ScriptedDialogs dialogs;
    // Keyed by field name. The maps own the controls, and the raw pointers that e() and b() hand
    // out stay valid until the fixture is destroyed.
    std::map<QString, std::unique_ptr<platform::ui::DBEdit>> edits;
    std::map<QString, std::unique_ptr<platform::ui::DBCheckBox>> boxes;

    void SetUp() override
    {
        // Messages get their OK without a user, so a check that warns can run on to its result;
        // the texts are read afterwards through mensagens().
        dialogs.setAutoAnswerOk(true);
        for (const char* f : {"ICMS", "VALOR_ICMS_NFE", "IPI", "VALOR_IPI_NFE", "ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE",
                              "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE", "BASE_CALCULO_ISS", "ALIQUOTA_ISS", "VALOR_ISS"})
            item.addFieldDef(f, FieldKind::Float);
        // The LIB_ prefix matters: the binding loop below gives a check box to each field that
        // starts with it and an edit to every other field.
        for (const char* f : {"LIB_ICMS", "LIB_IPI", "LIB_PIS", "LIB_COFINS", "LIB_ISS"})
            item.addFieldDef(f, FieldKind::Integer);
        item.addFieldDef("DESCRICAO_TIPO_CREDITO", FieldKind::Text, 200);
        item.open();
        item.append();
        // Numeric fields start at 0 and not at null, so the boxes begin unticked and a rate or
        // value counts as zero until a test sets it. The text description stays null.
        for (int i = 0; i < item.fieldCount(); ++i)
            if (item.field(i).kind() != FieldKind::Text) item.field(i).setValue(0);
        for (int i = 0; i < item.fieldCount(); ++i) {
            const QString nome = item.field(i).fieldName();
            if (nome.startsWith("LIB_")) {
                auto b = std::make_unique<platform::ui::DBCheckBox>();
                // The texts match the integers in the LIB_ fields: marca() writes 1 for a ticked
                // box, and the starting 0 is an unticked one.
                b->valueChecked = "1";
                b->valueUnchecked = "0";
                b->setDataSource(&ds);
                b->setDataField(nome);
                boxes[nome] = std::move(b);
            } else {
                auto e = std::make_unique<platform::ui::DBEdit>();
                e->setDataSource(&ds);
                e->setDataField(nome);
                edits[nome] = std::move(e);
            }
        }
    }

    // at() throws for a name that has no edit, so a misspelt field, or a LIB_ field asked for
    // here, ends the test with an exception and not with a null pointer.
    platform::ui::DBEdit* e(const char* nome) { return edits.at(nome).get(); }
    platform::ui::DBCheckBox* b(const char* nome) { return boxes.at(nome).get(); }
    double v(const char* nome) { return item.fieldByName(nome).asFloat(); }
    void set(const char* nome, double valor) { item.fieldByName(nome).setAsFloat(valor); }
    // Ticks the box through its field, then refreshes the control so that it shows the new value
    // before a check looks at it. No edit is touched: the value edit follows only when a check is
    // called.
    void marca(const char* nome)
    {
        item.fieldByName(nome).setAsInteger(1);
        b(nome)->refresh();
    }
    // Released means both editable and painted in the release colour. A false result therefore
    // does not tell which of the two failed; tests that care ask isReadOnly() as well.
    static bool liberado(platform::ui::DBEdit* edit)
    {
        return !edit->isReadOnly() && edit->palette().color(QPalette::Base) == kAmarelo;
    }
    QStringList mensagens() { return dialogs.messages(); }

    // By default the item is no transfer, has no special regime and belongs to category 2, the row
    // that the reimbursement test updates. Mind the order: the check takes the transfer between
    // the two edits and the regime last.
    bool icms(const QString& cst, bool mensagem, double transferencia = 0, double regime = 0, const QString& categoria = "2")
    {
        return ValidaSituacaoICMS(cst, mensagem, e("ICMS"), transferencia, e("VALOR_ICMS_NFE"), b("LIB_ICMS"), categoria, regime);
    }
    bool ipi(const QString& cst, bool mensagem)
    {
        return ValidaSituacaoIPI(cst, mensagem, e("IPI"), e("VALOR_IPI_NFE"), b("LIB_IPI"));
    }
    // One situation code governs both taxes, so the four edits and the two boxes go into a single
    // call.
    bool pisCofins(const QString& cst, bool mensagem)
    {
        return ValidaSituacaoPISCOFINS(cst, mensagem, e("ALIQUOTA_PERCENTUAL_PIS"), e("VALOR_PIS_NFE"),
                                       e("ALIQUOTA_PERCENTUAL_COFINS"), e("VALOR_COFINS_NFE"), b("LIB_PIS"), b("LIB_COFINS"));
    }
};

TEST_F(Checks, CfopPrecisaExistirESerDeEntrada)
{
    // 1101 is accepted, 5101 exists but is no entry code, and 9999 is not known at all. The two
    // refusals give different messages, compared below in call order.
    EXPECT_TRUE(ValidaCFOPEntrada(1101));
    EXPECT_FALSE(ValidaCFOPEntrada(5101));
    EXPECT_FALSE(ValidaCFOPEntrada(9999));
    EXPECT_EQ(mensagens(), (QStringList{"O CFOP informado não é de Entrada! Por favor, verifique! ",
                                        "É necessário informar um CFOP válido! Por favor verifique!"}));
}

TEST_F(Checks, CreditoPisCofinsPermitidoPeloCfopTrazADescricaoOuALimpa)
{
    platform::db::Field* d = &item.fieldByName("DESCRICAO_TIPO_CREDITO");
    EXPECT_TRUE(ValidaTipoCredito(d, 1101, 106));
    EXPECT_EQ(d->asString(), "RECEITA TRIBUTADA NO MERCADO INTERNO - PRESUMIDO AGROINDUSTRIA");
    // The description still holds the text of the accepted call, so the null checked next shows
    // that a refusal clears it. The same credit type 106 passes for 1101 and fails for 2101: the
    // pair decides, not the type alone.
    EXPECT_FALSE(ValidaTipoCredito(d, 2101, 106));
    EXPECT_TRUE(d->isNull());
    EXPECT_TRUE(ValidaBaseCredito(d, 1403, 1));
    EXPECT_EQ(d->asString(), "AQUISICAO DE BENS PARA REVENDA");
    // The refused base leaves a second message, so the list below holds one text for each of the
    // two refused calls.
    EXPECT_FALSE(ValidaBaseCredito(d, 1403, 2));
    EXPECT_EQ(mensagens(), (QStringList{"Tipo de Crédito não permitido para o CFOP 2101! ",
                                        "Base de Crédito não permitido para o CFOP 1403! "}));
}

TEST_F(Checks, PisCofinsPessoaFisicaSoComSituacaoQueAPermite)
{
    // Supplier 150 exists only for this test; the id_entidade of 2 is what sets it apart as the
    // natural person in the calls below.
    conn().execute("INSERT INTO korva_mat.fornecedor (codigo_fornecedor, razao_social, uf, id_entidade, situacao)"
                   " VALUES (150, 'MARIA APARECIDA DOS SANTOS', 'MS', 2, 'A')");
    EXPECT_FALSE(ValidaPisCofinsPessoaFisica("50", 150));     // natural person, no credit allowed
    EXPECT_TRUE(ValidaPisCofinsPessoaFisica("70", 150));
    EXPECT_TRUE(ValidaPisCofinsPessoaFisica("50", 101));      // legal person
    EXPECT_TRUE(ValidaPisCofinsPessoaFisica("50", 999));      // no such supplier
    // Four calls, one dialog: the accepted ones must stay silent. The assertion stops the test
    // here, since the lines below index the first call.
    ASSERT_EQ(dialogs.calls().size(), 1u);
    EXPECT_EQ(dialogs.calls()[0].kind, platform::ui::MsgKind::Warning);
    EXPECT_EQ(dialogs.calls()[0].caption, "..:: Atenção ::..");
    EXPECT_EQ(dialogs.calls()[0].text,
              "Situação Tributária 50 de Pis/Cofins não permitida para pessoa física!\nVerifique o parâmetro "
              "\"Permite Lançamento para Pessoa Fisica\" no cadastro de Situação Tributária de Pis/Cofins.");
}

// ICMS situation: the rate edit, the box and the warnings for each kind of call.
struct CasoIcms {
    const char* caso;
    const char* cst;
    bool mensagem;
    double transferencia, regime;
    // Put into the row before the check. When the edit is expected closed both must end at 0,
    // otherwise both must be unchanged.
    double aliquota, valor;
    bool aberta;           // rate edit enabled
    bool caixa;            // release box enabled
    // The exact messages in order; an empty list means the check must say nothing.
    QStringList avisos;
};
// With messages off, 040 closes the edit and turns 17 and 17 into 0 and 0. With messages on, as
// when saving, the same code keeps them, and only the box is closed. A transfer changes that: 040
// is then closed with messages on as well, while 090 is open.
const CasoIcms kCasosIcms[] = {
    {"tributada sem mensagens", "000", false, 0, 0, 17, 17, true, true, {}},
    {"nao tributada sem mensagens fecha e zera", "040", false, 0, 0, 17, 17, false, false, {}},
    {"nao tributada na gravacao fica aberta", "040", true, 0, 0, 17, 17, true, false, {}},
    {"transferencia com 090 abre", "090", false, 1, 0, 4, 4, true, true, {}},
    {"regime especial com 090 abre", "090", true, 0, 1, 4, 4, true, true, {}},
    {"transferencia com outra nao tributada fecha", "040", true, 1, 0, 4, 4, false, false, {}},
    {"tributada com aliquota zero avisa", "000", true, 0, 0, 0, 0, true, true,
     {"A alíquota de ICMS deve ser maior que zero. Por favor verifique!"}},
    {"tributada com valor zero avisa", "020", true, 0, 0, 12, 0, true, true,
     {"O valor de ICMS deve ser maior que zero. Por favor verifique!"}},
};

// Each case runs in a fixture of its own, so the row, the controls and the recorded messages start
// afresh and no case sees what another left behind.
class SituacoesIcms : public Checks, public ::testing::WithParamInterface<CasoIcms> {};

TEST_P(SituacoesIcms, AliquotaCaixaEAvisos)
{
    const CasoIcms& c = GetParam();
    SCOPED_TRACE(c.caso);
    set("ICMS", c.aliquota);
    set("VALOR_ICMS_NFE", c.valor);
    // The answer is true even in the cases that warn about a zero rate or value: for ICMS these
    // are notices, while the IPI and PIS/COFINS checks refuse the item for the same lack.
    EXPECT_TRUE(icms(c.cst, c.mensagem, c.transferencia, c.regime));
    EXPECT_EQ(e("ICMS")->isEnabled(), c.aberta);
    EXPECT_EQ(b("LIB_ICMS")->isEnabled(), c.caixa);
    // The silent 040 case must bring the rate from 17 to 0; the same code with messages on must
    // leave the 17.
    EXPECT_EQ(v("ICMS"), c.aberta ? c.aliquota : 0);
    EXPECT_EQ(v("VALOR_ICMS_NFE"), c.aberta ? c.valor : 0);
    EXPECT_EQ(mensagens(), c.avisos);
}
INSTANTIATE_TEST_SUITE_P(Casos, SituacoesIcms, ::testing::ValuesIn(kCasosIcms));

TEST_F(Checks, IcmsSemSituacaoCadastradaRecusaSemMexerNosCampos)
{
    set("ICMS", 17);
    // Messages are off here, yet the unknown code is still reported: the flag does not silence
    // this refusal. The rate of 17 set above shows that the refusal comes before the fields are
    // changed.
    EXPECT_FALSE(icms("77", false));
    EXPECT_EQ(v("ICMS"), 17);
    EXPECT_TRUE(e("ICMS")->isEnabled());
    EXPECT_EQ(mensagens(), QStringList{"Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!"});
}

TEST_F(Checks, IcmsDiferidoOuComRessarcimentoNaoAvisaValorZero)
{
    // VALOR_ICMS_NFE is still 0 from SetUp. A rate of 12 with a value of 0 is what draws the
    // warning for 020 in the table above, so silence here comes from the situation and not from
    // the amounts.
    conn().execute("UPDATE korva_fis.situacao_tributaria SET codigo_tipo_tributacao = 1 WHERE codigo_situacao_tributaria = '051'");
    set("ICMS", 12);
    EXPECT_TRUE(icms("051", true));
    // Category 2 is the one icms() passes by default. With reimbursement set on it, 000 with a
    // rate of 0 passes without the warning that the table expects for the same amounts.
    conn().execute("UPDATE korva_mat.categoria_nota_entrada SET ressarcimento_st = 1 WHERE sequencial_categoria_entrada = 2");
    set("ICMS", 0);
    EXPECT_TRUE(icms("000", true));
    // Covers both calls at once, as the recorded messages add up over the whole test.
    EXPECT_TRUE(mensagens().isEmpty());
}

TEST_F(Checks, CaixaMarcadaEmSituacaoSemLiberacaoEhDesmarcadaETravaOValor)
{
    // The tick comes first, and the call with 000 must keep it and release the value. Only then
    // does the change to 040 prove that a tick left from an earlier situation is taken back.
    marca("LIB_ICMS");
    EXPECT_TRUE(icms("000", false));
    EXPECT_TRUE(liberado(e("VALOR_ICMS_NFE")));
    EXPECT_TRUE(icms("040", false));
    EXPECT_FALSE(b("LIB_ICMS")->isChecked());
    // The untick must reach the field too and not just the control, or the row would be stored
    // with a release that the screen no longer shows.
    EXPECT_EQ(item.fieldByName("LIB_ICMS").asInteger(), 0);
    EXPECT_FALSE(liberado(e("VALOR_ICMS_NFE")));
    // Asked apart from liberado(), which would also be false for an edit that had merely lost its
    // colour and could still be typed in.
    EXPECT_TRUE(e("VALOR_ICMS_NFE")->isReadOnly());
}

struct CasoIpi {
    const char* caso;
    const char* cst;
    bool mensagem;
    double aliquota, valor;
    // The expected answer, the rate edit enabled and the release box enabled, in that order. The
    // answer needs its own column because this check can refuse an item.
    bool resposta, aberta, caixa;
    QStringList avisos;
};
// The box and the rate do not move together: 001 with messages off closes the rate and keeps the
// box, while 002 closes both. When saving, 001 passes with 0 and 0, but 000 is refused for a zero
// rate, or for a rate of 5 with a value of 0. The refused cases leave the controls open, and 050
// is refused even with messages off.
const CasoIpi kCasosIpi[] = {
    {"tributada na gravacao", "000", true, 5, 5, true, true, true, {}},
    {"tributada sem aliquota recusa", "000", true, 0, 0, false, true, true,
     {"A alíquota de IPI deve ser maior que zero. Por favor verifique!"}},
    {"tributada sem valor recusa", "000", true, 5, 0, false, true, true,
     {"O valor de IPI deve ser maior que zero. Por favor verifique!"}},
    {"aliquota zero sem mensagens fecha", "001", false, 5, 5, true, false, true, {}},
    {"aliquota zero na gravacao nao exige valor", "001", true, 0, 0, true, true, true, {}},
    {"isenta sem mensagens fecha", "002", false, 5, 5, true, false, false, {}},
    {"de saida recusa", "050", false, 5, 5, false, true, true,
     {"Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!"}},
    {"nao cadastrada recusa", "88", true, 5, 5, false, true, true,
     {"Código Situação Tributária de IPI não cadastrado. Por Favor verifique!"}},
};

class SituacoesIpi : public Checks, public ::testing::WithParamInterface<CasoIpi> {};

TEST_P(SituacoesIpi, RespostaAliquotaEAvisos)
{
    const CasoIpi& c = GetParam();
    SCOPED_TRACE(c.caso);
    set("IPI", c.aliquota);
    set("VALOR_IPI_NFE", c.valor);
    EXPECT_EQ(ipi(c.cst, c.mensagem), c.resposta);
    EXPECT_EQ(e("IPI")->isEnabled(), c.aberta);
    // A refused case keeps its rate: for 050 the 5 must still be there, while the silent 001 and
    // 002 must turn it into 0.
    EXPECT_EQ(v("IPI"), c.aberta ? c.aliquota : 0);
    EXPECT_EQ(b("LIB_IPI")->isEnabled(), c.caixa);
    EXPECT_EQ(mensagens(), c.avisos);
}
INSTANTIATE_TEST_SUITE_P(Casos, SituacoesIpi, ::testing::ValuesIn(kCasosIpi));

struct CasoPis {
    const char* caso;
    const char* cst;
    bool mensagem;
    double aliquota, valor;   // the same for PIS and COFINS
    bool resposta, aberta, caixa;
    QStringList avisos;
};
// Unlike 040 in the ICMS table, 70 closes and zeroes even with messages on. 73 also closes rates
// and values but keeps the release boxes, and 98 leaves everything open. The exit code 01 is
// refused with messages off, and the 1.65 and 10 stay in place.
const CasoPis kCasosPis[] = {
    {"com credito na gravacao", "50", true, 1.65, 10, true, true, true, {}},
    {"com credito sem aliquota", "50", true, 0, 10, false, true, true,
     {"A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!"}},
    {"com credito sem valor", "50", true, 1.65, 0, false, true, true,
     {"O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!"}},
    {"sem credito fecha e zera", "70", true, 1.65, 10, true, false, false, {}},
    {"aliquota zero fecha", "73", false, 1.65, 10, true, false, true, {}},
    {"outras abre", "98", false, 1.65, 10, true, true, true, {}},
    {"de saida recusa", "01", false, 1.65, 10, false, true, true,
     {"Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por Favor verifique!"}},
};

class SituacoesPis : public Checks, public ::testing::WithParamInterface<CasoPis> {};

TEST_P(SituacoesPis, RespostaAliquotasEAvisos)
{
    const CasoPis& c = GetParam();
    SCOPED_TRACE(c.caso);
    // Both taxes get the same amounts, so the two checks below can read the rate from COFINS and
    // the value from PIS and still cover each tax.
    for (const char* f : {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"}) set(f, c.aliquota);
    for (const char* f : {"VALOR_PIS_NFE", "VALOR_COFINS_NFE"}) set(f, c.valor);
    EXPECT_EQ(pisCofins(c.cst, c.mensagem), c.resposta);
    EXPECT_EQ(v("ALIQUOTA_PERCENTUAL_COFINS"), c.aberta ? c.aliquota : 0);
    EXPECT_EQ(v("VALOR_PIS_NFE"), c.aberta ? c.valor : 0);
    for (const char* f : {"ALIQUOTA_PERCENTUAL_PIS", "VALOR_PIS_NFE", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_COFINS_NFE"})
        EXPECT_EQ(e(f)->isEnabled(), c.aberta) << f;   // rates and values open and close together
    EXPECT_EQ(b("LIB_PIS")->isEnabled(), c.caixa);
    EXPECT_EQ(b("LIB_COFINS")->isEnabled(), c.caixa);
    EXPECT_EQ(mensagens(), c.avisos);
}
INSTANTIATE_TEST_SUITE_P(Casos, SituacoesPis, ::testing::ValuesIn(kCasosPis));

// A tax type that is neither taxed, exempt nor other blocks the save, and the save says why;
// the editor's own check (messages off) refuses it silently.
TEST_F(Checks, PisCofinsTipoQuatroOuMaisRecusaEDizPorqueAoGravar)
{
    // Adds code 60 with tax type 4; the refusal message quotes both numbers back.
    conn().execute("INSERT INTO korva_fis.situacao_tributaria_pis_cofins (codigo_situacao_pis_cofins, descricao,"
                   " operacao, codigo_tipo_tributacao, tributado_aliquota_zero, permite_pessoa_fisica)"
                   " VALUES ('60', 'PRESUMIDO', 'E', 4, 0, 1)");
    set("ALIQUOTA_PERCENTUAL_PIS", 1.65);
    EXPECT_FALSE(pisCofins("60", true));
    // This refusal closes the release box but does not clear the rate, unlike a situation that
    // closes the edits and sets them to 0.
    EXPECT_EQ(v("ALIQUOTA_PERCENTUAL_PIS"), 1.65);
    EXPECT_FALSE(b("LIB_PIS")->isEnabled());
    EXPECT_EQ(mensagens(), QStringList{QStringLiteral("O tipo de tributação 4 do Código Situação Tributária de PIS/Cofins 60"
                                                      " não permite gravar o item. Por favor verifique!")});
    // Still refused with messages off, but the count stays at the one message of the first call. A
    // caller that runs the check silently has only the answer to go by.
    EXPECT_FALSE(pisCofins("60", false));
    EXPECT_EQ(mensagens().size(), 1);
}

TEST_F(Checks, LiberacaoDoValorSegueACaixa)
{
    // The answer is true although the box is unticked and the value stays locked, so it must not
    // be read as "released".
    EXPECT_TRUE(HabilitaCampoLiberado(e("VALOR_IPI_NFE"), b("LIB_IPI")));
    EXPECT_FALSE(liberado(e("VALOR_IPI_NFE")));
    EXPECT_EQ(e("VALOR_IPI_NFE")->palette().color(QPalette::Text), QColor(0x80, 0x80, 0x80));
    marca("LIB_IPI");
    // marca() changed only the field and the box, so this second call is what carries the tick
    // over to the edit.
    HabilitaCampoLiberado(e("VALOR_IPI_NFE"), b("LIB_IPI"));
    EXPECT_TRUE(liberado(e("VALOR_IPI_NFE")));
    EXPECT_EQ(e("VALOR_IPI_NFE")->palette().color(QPalette::Text), QColor(Qt::black));
}

// The colours follow the situation check after check, in every colour group of the edit,
// also after something else painted one group of an edit in between.
TEST_F(Checks, CoresDasEdicoesSeguemASituacaoEmTodosOsGrupos)
{
    // Asks each colour group by name. QPalette::color() with a role alone reads only the palette's
    // current group, so a wrong colour in another group would go unseen.
    const auto emTodos = [](QWidget* w, QPalette::ColorRole papel, const QColor& cor) {
        for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            if (w->palette().color(g, papel) != cor)
                return false;
        return true;
    };
    const QColor aberta(Qt::white), fechada(0xF0, 0xF0, 0xF0), cinza(0x80, 0x80, 0x80);
    // Paints one role in one group and leaves the rest of the palette alone. Red is none of the
    // colours expected here, so any trace of it fails the comparison.
    const auto pintaUmGrupo = [](QWidget* w, QPalette::ColorGroup g, QPalette::ColorRole papel) {
        QPalette p = w->palette();
        p.setColor(g, papel, Qt::red);
        w->setPalette(p);
    };
    platform::ui::DBEdit* aliquota = e("ALIQUOTA_PERCENTUAL_PIS");
    // The sequence covers every change between open and closed: 50 to 70, 70 again, back to 50,
    // and 50 again. The repeats matter because a check that runs twice in the same situation must
    // give the same colours.
    for (const char* cst : {"50", "70", "70", "50", "50"}) {
        SCOPED_TRACE(cst);
        pisCofins(cst, false);
        const QColor esperada = QString::fromLatin1(cst) == u"50" ? aberta : fechada;
        EXPECT_TRUE(emTodos(aliquota, QPalette::Base, esperada));
        EXPECT_TRUE(emTodos(aliquota, QPalette::Window, esperada));
    }
    // The last situation was already 50, so the next call brings no change of state. It must
    // repaint all the same, or the red would stay in the disabled group.
    pintaUmGrupo(aliquota, QPalette::Disabled, QPalette::Base);
    pisCofins("50", false);
    EXPECT_TRUE(emTodos(aliquota, QPalette::Base, aberta));
    pintaUmGrupo(aliquota, QPalette::Inactive, QPalette::Window);
    pisCofins("70", false);
    EXPECT_TRUE(emTodos(aliquota, QPalette::Window, fechada));

    platform::ui::DBEdit* valor = e("VALOR_IPI_NFE");
    HabilitaCampoLiberado(valor, b("LIB_IPI"));
    EXPECT_TRUE(emTodos(valor, QPalette::Text, cinza));
    // The box has not changed since the previous call, so this asks again for a repaint with no
    // change of state, now on the value edit and its text colour.
    pintaUmGrupo(valor, QPalette::Inactive, QPalette::WindowText);
    HabilitaCampoLiberado(valor, b("LIB_IPI"));
    EXPECT_TRUE(emTodos(valor, QPalette::WindowText, cinza));
    EXPECT_TRUE(emTodos(valor, QPalette::Base, fechada));
}

TEST_F(Checks, LiberacaoDoIssPedeBaseEAliquota)
{
    marca("LIB_ISS");
    set("BASE_CALCULO_ISS", 100);
    // The base is 100 but the rate is still 0, so the tick is taken back and the box closed. The
    // answer is true even then.
    EXPECT_TRUE(HabilitaLiberacaoISS(e("BASE_CALCULO_ISS"), e("ALIQUOTA_ISS"), e("VALOR_ISS"), b("LIB_ISS")));
    EXPECT_FALSE(b("LIB_ISS")->isEnabled());
    EXPECT_FALSE(b("LIB_ISS")->isChecked());
    EXPECT_FALSE(liberado(e("VALOR_ISS")));
    set("ALIQUOTA_ISS", 5);
    // Ticked once more because the call above removed the tick. With a base of 100 and a rate of 5
    // the box now stays open and the value is released.
    marca("LIB_ISS");
    HabilitaLiberacaoISS(e("BASE_CALCULO_ISS"), e("ALIQUOTA_ISS"), e("VALOR_ISS"), b("LIB_ISS"));
    EXPECT_TRUE(b("LIB_ISS")->isEnabled());
    EXPECT_TRUE(liberado(e("VALOR_ISS")));
}

// ICMS relief split: both parts rounded to the cent, an exact half cent to the even cent.
struct Desoneracao {
    // The first three are the inputs, base, rate and relief, the last two in percent; then come
    // the expected tax still due and the part relieved.
    double base, aliquota, desoneracao, icms, desonerado;
};
// 100.00 at 12% is 12.00, and a relief of 50% splits it into 6.00 and 6.00. 1000.00 at 7% is
// 70.00: 33.33% of it is 23.331, kept as 23.33, and the remaining 46.669 becomes 46.67, so the
// parts still add up to 70.00.
const Desoneracao kDesoneracoes[] = {
    {100.00, 12, 50, 6.00, 6.00},
    {100.00, 18, 0, 18.00, 0.00},
    {100.00, 17, 100, 0.00, 17.00},
    {12.50, 1, 0, 0.12, 0.00},        // 0.125: the tie goes to the even cent
    {13.50, 1, 0, 0.14, 0.00},        // 0.135 is held above the tie
    {1000.00, 7, 33.33, 46.67, 23.33},
};

class Desoneracoes : public ::testing::TestWithParam<Desoneracao> {};

TEST_P(Desoneracoes, ImpostoEDesonerado)
{
    const Desoneracao& d = GetParam();
    // No case expects -1, so an output that the function failed to write shows up at once.
    double icms = -1, desonerado = -1;
    CalculaIcmsDesonerado(icms, desonerado, d.base, d.aliquota, d.desoneracao);
    EXPECT_DOUBLE_EQ(icms, d.icms);
    EXPECT_DOUBLE_EQ(desonerado, d.desonerado);
}
INSTANTIATE_TEST_SUITE_P(Casos, Desoneracoes, ::testing::ValuesIn(kDesoneracoes));

// ---------------------------------------------------------------- DIFAL

class Difal : public BizDbTest {
protected:
    // Taken once for each fixture, so all calls of a test ask for the rule at the same moment.
    const QDateTime hoje = QDateTime::currentDateTime();
    // Takes the material first, but the function wants the supplier before it. The destination is
    // fixed at MS, and the classification is 3 unless given, the row that the test below changes.
    QString forma(double material, double fornecedor, double classificacao = 3, const QString& uf = "GO",
                  double enquadramento = 0)
    {
        return BuscaFormaCalculoDifal("000", uf, "MS", fornecedor, material, 2, 0, enquadramento, classificacao, 2101, hoje);
    }
};

TEST_F(Difal, FormaDaRegraDaExcecaoDaClassificacaoOuDoFornecedor)
{
    // Salt from Goiás: the rule says "D".
    EXPECT_EQ(forma(1003, 103), "D");
    // Automatic taxation off: the classification's exception.
    conn().execute("UPDATE korva.config_korva SET ativa_nota_entrada_unificada = 0");
    conn().execute("UPDATE korva_fis.classificacao_fiscal SET forma_calculo_difal = 'U' WHERE id_classificacao_fiscal = 3");
    // The same arguments gave "D" two steps earlier; only the configuration and the classification
    // row have changed since then.
    EXPECT_EQ(forma(1003, 103), "U");
    // No exception: the supplier's form, "U" when the supplier has none, "U" with no row.
    conn().execute("UPDATE korva_mat.fornecedor SET forma_calculo_difal = 'D' WHERE codigo_fornecedor = 103");
    // The classification passed is still 3, whose row now holds 'U', yet material 1002 gets the
    // supplier's 'D'. The value in that row therefore does not decide for every call.
    EXPECT_EQ(forma(1002, 103), "D");
    EXPECT_EQ(forma(1002, 101), "");
    EXPECT_EQ(forma(1002, 999), "U");
}

TEST_F(Difal, RegraComChaveDiferenteNaoDaAForma)
{
    conn().execute("UPDATE korva_fis.parametro_imp_ent_icms SET difal_forma_calculo = 'D', enquadramento_estabelecimento = 1"
                   " WHERE uf_origem = 'MS' AND uf_destino = 'MT'");
    // The supplier gets the other letter on purpose: "D" can then only come from the rule, and "U"
    // shows that the rule was passed over.
    conn().execute("UPDATE korva_mat.fornecedor SET forma_calculo_difal = 'U' WHERE codigo_fornecedor = 102");
    auto mt = [&](double enquadramento) {
        return BuscaFormaCalculoDifal("000", "MS", "MT", 102, 1002, 2, 0, enquadramento, 2, 2101, hoje);
    };
    EXPECT_EQ(mt(1), "D");
    EXPECT_EQ(mt(0), "D");   // a parameter without a value matches a set key
    // The rule is set for key 1, so 2 does not match and the form falls back to the supplier's.
    EXPECT_EQ(mt(2), "U");
}

struct FormulaDifal {
    const char* caso;
    const char* forma;
    // A libera of 1 makes informada the base in place of the calculated one; with 0 informada is
    // not used.
    double mercadoria, diferencial, origem, interno, libera, informada;
    double base, valor;
};
// Single base: 5% of 1000 is 50. Double base: 1000 less 12% is 880, divided by 0.83 gives 1060.24;
// 17% of that is 180.24, less the 120 of origin leaves 60.24. With a released base of 900 the tax
// is 153 less the same 120, so 33. In the last case 16.39 less 20 is negative, and the value stops
// at 0.
const FormulaDifal kFormulas[] = {
    {"base unica", "U", 1000, 5, 12, 17, 0, 0, 1000, 50},
    {"base dupla", "D", 1000, 5, 12, 17, 0, 0, 1060.24, 60.24},
    {"base liberada", "U", 1000, 5, 12, 17, 1, 800, 800, 40},
    {"base dupla liberada", "D", 1000, 5, 12, 17, 1, 900, 900, 33},
    {"forma desconhecida como unica", "X", 200, 7, 12, 19, 0, 0, 200, 14},
    {"base dupla sem diferenca positiva", "D", 100, 0, 20, 17, 0, 0, 96.39, 0},
};

class FormulasDifal : public BizDbTest, public ::testing::WithParamInterface<FormulaDifal> {};

TEST_P(FormulasDifal, BaseEValorPeloPacote)
{
    const FormulaDifal& f = GetParam();
    SCOPED_TRACE(f.caso);
    // -1 is expected by no case, so an unwritten output fails. The function takes the value before
    // the base, the reverse of the order in the case table.
    double valor = -1, base = -1;
    CalculaBaseValorDifAliquota(f.forma, valor, base, f.mercadoria, f.diferencial, f.origem, f.interno, f.libera, f.informada);
    EXPECT_DOUBLE_EQ(base, f.base);
    EXPECT_DOUBLE_EQ(valor, f.valor);
}
INSTANTIATE_TEST_SUITE_P(Casos, FormulasDifal, ::testing::ValuesIn(kFormulas));

TEST_F(BizDbTest, DiferencaDeAliquotasEhAbsolutaComNulosComoZero)
{
    EXPECT_DOUBLE_EQ(DiferencaAliquotas(12, 17), 5);
    // The higher rate comes first here and the result is still 10, not -10.
    EXPECT_DOUBLE_EQ(DiferencaAliquotas(17, 7), 10);
    EXPECT_DOUBLE_EQ(DiferencaAliquotas(0, 4), 4);
}

} // namespace
