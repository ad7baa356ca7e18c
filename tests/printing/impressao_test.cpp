// The print frame: its texts, the load checks of the layout descriptions, the marking of a
// printed invoice (with and without the caller's transaction), the bad input and the
// company dispatch.
#include "tests/printing/NotasImpressao.h"

#include "printing/ImpressaoNotaEntrada.h"
#include "printing/OperacoesImpressaoLista.h"
#include "printing/PaginasProprias.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "shell/Rotinas.h"
#include "shell/U_Login_Confirmacao.h"
#include "tests/support/incoming_invoice/NotaNaLista.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/textprint/TextPrinter.h"
#include "tests/support/TestSupport.h"
#include "tests/support/bizdb/BizDbFixture.h"
#include "tests/support/ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <QFile>

using namespace korva::test::impressao;
using platform::textprint::TextPrinter;
namespace db = platform::db;

// ---------------------------------------------------------------- texts

TEST(TextosImpressao, CpfECnpjRecebemOsSeparadoresPelaPosicao)
{
    // The length picks the separators: eleven characters are grouped 3-3-3-2, fourteen are grouped
    // 2-3-3-4-2. Text that already carries punctuation must come out with the same punctuation and
    // not a doubled one, as the two punctuated cases show.
    const std::pair<const char*, const char*> casos[] = {
        {"12345678909", "123.456.789-09"},
        {"11222333000181", "11.222.333/0001-81"},
        {"", ""},                                       // the carrier box of an invoice without carrier stays empty
        {"45.723.174/0001-10", "45.723.174/0001-10"},   // a carrier CGC stored with punctuation: its digits first
        {"123.456.789-09", "123.456.789-09"},
        {"12ABC34501DE35", "12.ABC.345/01DE-35"},       // an alphanumeric CNPJ keeps its letters
    };
    for (const auto& [entrada, saida] : casos)
        EXPECT_EQ(impressao::FormataCpfCnpj(QString::fromUtf8(entrada)), QString::fromUtf8(saida)) << entrada;
}

// CortaEmPecas takes the text, the piece size and a number of pieces. A positive number fixes the
// size of the list: missing pieces come back empty and surplus text is dropped. With 0 the list
// grows as long as something other than blanks is left.
TEST(TextosImpressao, PecasDeTamanhoFixoEExtensoEmMaiusculas)
{
    EXPECT_EQ(impressao::CortaEmPecas(QStringLiteral("ABCDEFG"), 3, 3), (QStringList{"ABC", "DEF", "G"}));
    EXPECT_EQ(impressao::CortaEmPecas(QStringLiteral("ABCDEFGHIJ"), 3, 3), (QStringList{"ABC", "DEF", "GHI"})) << "the rest is not printed";
    EXPECT_EQ(impressao::CortaEmPecas(QStringLiteral("AB"), 3, 3), (QStringList{"AB", "", ""}));
    // Eight characters cut by 3: "ABC", then "DE " with its own blank kept, then two blanks remain
    // and the cutting stops. A third, blank piece would cost a form one of its counted lines.
    EXPECT_EQ(impressao::CortaEmPecas(QStringLiteral("ABCDE   "), 3, 0), (QStringList{"ABC", "DE "})) << "until what is left is blank";
    EXPECT_TRUE(impressao::CortaEmPecas(QString(), 130, 0).isEmpty());
    EXPECT_EQ(impressao::ValorPorExtenso(1000000), QStringLiteral("UM MILHÃO DE REAIS")) << "accented letters upper-cased too";
}

// ---------------------------------------------------------------- load checks

namespace {

QByteArray descricao(const QByteArray& campos, const QByteArray& extra = {})
{
    return "{\"formato\": \"korva-leiaute-nota\", \"versao\": 1, \"nome\": \"Teste\", \"esqueleto\": \"fixo\","
           "\"pagina\": {\"colunas\": 40, \"linhas\": 20, \"lpp\": 6},"
           "\"campos\": [" + campos + "],"
           "\"itens\": {\"primeiraLinha\": 10, \"limite\": 5, \"campos\": [{\"coluna\": 1, \"valor\": \"DESCRICAO\", \"corte\": 20}]}"
           + extra + "}";
}

} // namespace

// Each description breaks one rule of the loader, and the message must name the place that breaks
// it. The table pairs the text with the part of the message that tells this refusal from the
// others.
TEST(CargaLeiaute, DescricoesQueNaoCabemNaPaginaSaoRecusadasComOLugar)
{
    const std::pair<QByteArray, const char*> casos[] = {
        {descricao(R"({"linha": 1, "coluna": 35, "valor": "NOTA_ENTRADA", "formato": "000000000"})"), "não cabe na página de 40 colunas"},
        {descricao(R"({"linha": 21, "coluna": 1, "texto": "XX"})"), "fora da página de 20 linhas"},
        {descricao(R"({"linha": 2, "coluna": 1, "valor": "A", "tamanho": 10}, {"linha": 2, "coluna": 10, "texto": "XX"})"),
         "na linha 2 o campo \"XX\" (colunas 10 a 11) sobrepõe o campo A (colunas 1 a 10)"},
        {descricao(R"({"linha": 2, "coluna": 1, "valor": "RAZAO"})"), "campos[0]: falta \"tamanho\""},
        {descricao(R"({"linha": 2, "coluna": 1, "texto": "X", "fonte": ["gigante"]})"), "tipo de fonte desconhecido \"gigante\""},
        {descricao("", R"(, "observacoes": {"coluna": 30, "tamanho": 20, "pecas": 2})"), "observacoes: as peças de 20 colunas"},
        {QByteArray(R"({"formato": "korva-leiaute-nota", "versao": 1, "esqueleto": "fixo", "pagina": {"colunas": 40, "linhas": 20, "lpp": 6},
            "itens": {"primeiraLinha": 18, "limite": 5, "campos": []}})"), "a área de itens (linhas 18 a 22)"},
        {QByteArray(R"({"formato": "korva-leiaute-nota", "versao": 1, "esqueleto": "paginado", "pagina": {"colunas": 40, "linhas": 20, "lpp": 6},
            "itens": {"primeiraLinha": 2, "limite": 5, "campos": []}})"), "precisa das linhas de transporte"},
        {QByteArray("{\"formato\": "), "JSON inválido"},
        {descricao("", R"(, "titulos": {"maximo": 3, "lugares": [{"linha": 2, "campos": []}]})"), "há mais títulos que lugares"},
        {descricao("", R"(, "titulos": {"lugares": [{"linha": 2, "campos": [{"coluna": 35, "valor": "VALOR", "formato": "###,##0.00"}]}]})"),
         "titulos.lugares[0]: o campo VALOR (coluna 35, 10 colunas) não cabe"},
        {QByteArray(R"({"formato": "korva-leiaute-nota", "versao": 1, "esqueleto": "fixo", "pagina": {"colunas": 40, "linhas": 20, "lpp": 6},
            "itens": {"primeiraLinha": 2, "limite": 5, "campos": [], "segundaLista": {"primeiraLinha": 18, "campos": []}}})"),
         "a segunda lista (linhas 18 a 22)"},
        {descricao("", R"(, "numeracao": "sorteio")"), "numeracao: deve ser"},
        {descricao(R"({"linha": 2, "coluna": 1, "texto": "XX", "quando": {"valor": "IMPRIME_TIPO_NOTA"}})"), "campos[0].quando: deve ter"},
        {descricao(R"({"linha": 2, "coluna": 1, "texto": "XX", "quando": {"valor": "A", "em": ["2"]}})"), "lista de números inteiros"},
        {QByteArray(R"({"formato": "korva-leiaute-nota", "versao": 1, "esqueleto": "fixo",
            "pagina": {"colunas": 40, "linhas": 20, "lpp": 6, "preparacao": "depois"},
            "itens": {"primeiraLinha": 2, "limite": 5, "campos": []}})"), "pagina.preparacao: deve ser"},
        {QByteArray(R"({"formato": "korva-leiaute-nota", "versao": 1, "esqueleto": "pelvatra", "pagina": {"colunas": 40, "linhas": 20, "lpp": 6},
            "transporte": {"coluna": 1, "aTransportar": "A", "deTransporte": "D"},
            "itens": {"primeiraLinha": 2, "limite": 5, "campos": [], "servicos": {"primeiraLinha": 10, "limite": 13, "campos": []}}})"),
         "itens.servicos: a área de serviços não cabe"},
        {QByteArray(R"({"formato": "korva-leiaute-nota", "versao": 1, "esqueleto": "fennaldo", "pagina": {"colunas": 40, "linhas": 20, "lpp": 6},
            "itens": {"primeiraLinha": 2, "limite": 5, "campos": []}})"), "precisa das linhas de transporte"},
        {descricao("", R"(, "titulos": {"corridos": {"linha": 2, "coluna": 41}})"), "titulos.corridos: a linha dos títulos não cabe"},
        {QByteArray(R"({"formato": "korva-leiaute-nota", "versao": 1, "esqueleto": "sorvelha", "pagina": {"colunas": 40, "linhas": 20, "lpp": 6},
            "transporte": {"coluna": 1, "aTransportar": "A", "deTransporte": "DE TRANSPORTE ..... ", "colunaDe": 30, "formatoDe": "###,###,##0.00"},
            "itens": {"primeiraLinha": 2, "limite": 5, "campos": []}})"), "as linhas de transporte não cabem"},
    };
    // A refusal for another reason must not pass, so the loop checks the kind of the exception,
    // the prefix with the name given to carregaLeiaute and the specific part. A description that
    // loads without an exception is reported as accepted.
    for (const auto& [json, parte] : casos) {
        try {
            impressao::carregaLeiaute(json, QStringLiteral("teste.json"));
            ADD_FAILURE() << "accepted: " << parte;
        } catch (const impressao::ErroLeiaute& e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Leiaute teste.json: "))) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(parte))) << e.message().toStdString();
        }
    }
}

// Checks the export table and the pages of the first eight layouts. A layout's size, pitch and
// dispatch are facts of the paper form, so a change in a description that moves one of them shows
// up here before the page fixtures have to be compared.
TEST(CargaLeiaute, AsExportacoesTemNomesUnicosEOsLeiautesVelmoraCarregam)
{
    const auto& tabela = impressao::Exportacoes();
    // Eighteen entries with ordinals that run without a gap from 5 to 22, in table order. A new
    // export changes this number, and an entry placed in the middle shifts the ordinals after it.
    ASSERT_EQ(tabela.size(), 18u);
    for (size_t i = 0; i < tabela.size(); ++i) {
        EXPECT_EQ(tabela[i].ordinal, int(i) + 5);
        // The name is looked up with blanks around it, which the lookup must drop. Comparing
        // addresses proves two things at once: the name is found, and no earlier entry has the
        // same name, since that one would have been returned instead.
        EXPECT_EQ(impressao::ExportacaoPorNome(QStringLiteral("  %1 ").arg(QLatin1String(tabela[i].nome))), &tabela[i]);
    }
    EXPECT_EQ(impressao::ExportacaoPorNome(QStringLiteral("EX_IMPRIME_NOTA_ENTRADA_VELMORA")), nullptr) << "names are kept as exported";
    EXPECT_EQ(impressao::ExportacaoPorNome(QString()), nullptr);
    // Expected page of one layout. When despacha is true, invoices of companies 4 and 5 go to the
    // Ibiuna and Itajai exports; when it is false the layout must have no entry for those two
    // companies.
    struct Pagina { const char* leiaute; impressao::Esqueleto esqueleto; int colunas, linhas; bool oito, gerenciador, despacha; };
    const Pagina paginas[] = {
        {"velmora", impressao::Esqueleto::Fixo, 160, 86, true, true, true},
        {"velmora_ibiuna", impressao::Esqueleto::Fixo, 150, 96, true, true, false},
        {"velmora_itajai", impressao::Esqueleto::Fixo, 150, 96, true, true, false},
        {"velmora_continuo", impressao::Esqueleto::Paginado, 160, 88, true, true, true},
        {"velmora_iguatemi", impressao::Esqueleto::Paginado, 165, 88, true, true, true},
        {"velmora_jiparana", impressao::Esqueleto::Paginado, 165, 88, true, false, true},
        {"hostavel_taviremo", impressao::Esqueleto::Paginado, 165, 88, true, true, false},
        {"tarunel_cp", impressao::Esqueleto::Fixo, 160, 66, false, false, false},
    };
    for (const Pagina& p : paginas) {
        // The pointer is null for an unknown name, so it is asserted before the fields are read.
        // The last check of this test relies on the same rule with a name that does not exist.
        const impressao::Leiaute* l = impressao::leiauteEmbutido(QLatin1String(p.leiaute));
        ASSERT_NE(l, nullptr) << p.leiaute;
        EXPECT_EQ(l->esqueleto, p.esqueleto) << p.leiaute;
        EXPECT_EQ(l->colunas, p.colunas) << p.leiaute;
        EXPECT_EQ(l->linhas, p.linhas) << p.leiaute;
        EXPECT_EQ(l->lpp, p.oito ? platform::textprint::Linha::Oito : platform::textprint::Linha::Seis) << p.leiaute;
        EXPECT_EQ(l->passo, platform::textprint::Tamanho::S20cpp) << p.leiaute;
        EXPECT_EQ(l->gerenciador, p.gerenciador) << p.leiaute;
        // The value stored for a company is an export name. A company without an entry reads as an
        // empty string, which is what the layouts that do not dispatch are compared with; Ibiuna
        // and Itajai themselves are among them, so a dispatched invoice is not sent on again.
        EXPECT_EQ(l->despacho.value(4), p.despacha ? QStringLiteral("ex_imprime_nota_entrada_velmora_ibiuna") : QString()) << p.leiaute;
        EXPECT_EQ(l->despacho.value(5), p.despacha ? QStringLiteral("ex_imprime_nota_entrada_velmora_itajai") : QString()) << p.leiaute;
    }
    EXPECT_EQ(impressao::leiauteEmbutido(QStringLiteral("tarunel_cp"))->numeracao, impressao::Numeracao::ProximaDaSerie);
    EXPECT_EQ(impressao::leiauteEmbutido(QStringLiteral("nao_existe")), nullptr);
}

// The pages, set-up and numbering of the later ten layouts, and every export runs a layout.
TEST(CargaLeiaute, OsDezLeiautesSeguintesTemSuasPaginasEModos)
{
    // An export whose layout name has no built-in description could be found by name and still
    // have nothing to print with, so the whole table is walked here.
    for (const impressao::Exportacao& e : impressao::Exportacoes())
        EXPECT_NE(impressao::leiauteEmbutido(QLatin1String(e.leiaute)), nullptr) << e.nome;
    using E = impressao::Esqueleto;
    using P = impressao::Preparacao;
    using T = platform::textprint::Tamanho;
    // Expected page and modes of one later layout. The field numera stands for one numbering only,
    // the one taken from the outgoing invoices' sequence (SequenciaSaida); false says that the
    // layout does not use that one.
    struct Pagina {
        const char* leiaute;
        E esqueleto;
        int colunas, linhas;
        bool oito;
        T passo;
        P preparacao;
        bool preview;
        impressao::FormaCabecalho cabecalho;
        bool numera;
    };
    // The two Sorvelha forms share one expected row, name apart, because they differ in item
    // columns and not in page or modes. Branquedo and Olsperi differ in length alone, 86 lines
    // against 100.
    const Pagina paginas[] = {
        {"dranquel", E::Fixo, 160, 66, false, T::S20cpp, P::PrimeiraVez, false, impressao::FormaCabecalho::Fornecedor, false},
        {"branquedo", E::Fixo, 160, 86, true, T::S20cpp, P::PrimeiraVez, false, impressao::FormaCabecalho::Fornecedor, false},
        {"olsperi", E::Fixo, 160, 100, true, T::S20cpp, P::PrimeiraVez, false, impressao::FormaCabecalho::Fornecedor, false},
        {"branquedo_empresa3", E::Fixo, 160, 86, true, T::S20cpp, P::PrimeiraVez, false, impressao::FormaCabecalho::Fornecedor, false},
        {"trelvinor", E::Fixo, 83, 72, false, T::S10cpp, P::PrimeiraVez, true, impressao::FormaCabecalho::Cliente, false},
        {"castrevo", E::Fixo, 175, 96, true, T::S20cpp, P::PrimeiraVez, true, impressao::FormaCabecalho::Cliente, false},
        {"trevisco", E::Fixo, 170, 72, false, T::S20cpp, P::Sempre, false, impressao::FormaCabecalho::Fornecedor, false},
        {"sorvelha", E::Sorvelha, 140, 68, true, T::S17cpp, P::Nunca, false, impressao::FormaCabecalho::Cliente, true},
        {"sorvelha_ipi", E::Sorvelha, 140, 68, true, T::S17cpp, P::Nunca, false, impressao::FormaCabecalho::Cliente, true},
        {"pelvatra", E::Pelvatra, 166, 88, true, T::S12cpp, P::Nunca, true, impressao::FormaCabecalho::Fornecedor, false},
        {"fennaldo", E::Fennaldo, 166, 66, false, T::S12cpp, P::Cancelavel, false, impressao::FormaCabecalho::Cliente, true},
    };
    for (const Pagina& p : paginas) {
        SCOPED_TRACE(p.leiaute);
        const impressao::Leiaute* l = impressao::leiauteEmbutido(QLatin1String(p.leiaute));
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->esqueleto, p.esqueleto);
        EXPECT_EQ(l->colunas, p.colunas);
        EXPECT_EQ(l->linhas, p.linhas);
        EXPECT_EQ(l->lpp, p.oito ? platform::textprint::Linha::Oito : platform::textprint::Linha::Seis);
        EXPECT_EQ(l->passo, p.passo);
        EXPECT_EQ(l->preparacao, p.preparacao);
        EXPECT_EQ(l->preview, p.preview);
        EXPECT_EQ(l->cabecalho, p.cabecalho);
        EXPECT_EQ(l->numeracao == impressao::Numeracao::SequenciaSaida, p.numera);
    }
    // Here the dispatch entry holds "branquedo_empresa3", a name that leiauteEmbutido also accepts
    // as a layout in the table above, while the Velmora entries hold names that begin with ex_.
    // Code that resolves a dispatch entry has to cope with both.
    for (const char* d : {"branquedo", "olsperi"})
        EXPECT_EQ(impressao::leiauteEmbutido(QLatin1String(d))->despacho.value(3), QStringLiteral("branquedo_empresa3")) << d;
}

// Masks and rules of the later layouts' fields, on the values that matter.
TEST(TextosImpressao, MascarasDosLeiautesSeguintes)
{
    // A field that reads the value V, with a mask for numbers and a second mask for a null. The
    // masks are written with a point for decimals and a comma for thousands; the printed text has
    // them the Brazilian way round, so 1234.5 becomes "1.234,5000".
    auto campo = [](const char* formato, const char* nulo = "") {
        impressao::Campo c;
        c.valor = QStringLiteral("V");
        c.formato = QString::fromLatin1(formato);
        c.formatoNulo = QString::fromLatin1(nulo);
        return c;
    };
    // Runs the field against a row that holds V alone, so the result depends on the mask and the
    // value and on nothing else in a header or item.
    auto texto = [](const impressao::Campo& c, const QVariant& v) { return impressao::TextoDoCampo(c, {{QStringLiteral("V"), v}}); };
    EXPECT_EQ(texto(campo(",##0.0000"), 1234.5), QStringLiteral("1.234,5000"));
    // A null rate and a rate of 0 are different on paper. With the null mask "###%" a null leaves
    // only the sign and 0 still prints "0%"; with "#0%" both print "0%".
    EXPECT_EQ(texto(campo("0%", "###%"), QVariant()), QStringLiteral("%")) << "a null rate: the sign alone";
    EXPECT_EQ(texto(campo("0%", "###%"), 0.0), QStringLiteral("0%"));
    EXPECT_EQ(texto(campo("0%", "#0%"), QVariant()), QStringLiteral("0%"));
    EXPECT_EQ(texto(campo("0%", "#0%"), 12.0), QStringLiteral("12%"));
    // A 0 in the mask forces a digit and a # prints one only when it exists. So 12.5 gains a
    // leading zero, and the two decimals it does not have are left out.
    EXPECT_EQ(texto(campo("00#.###"), 12.5), QStringLiteral("012,5"));
    EXPECT_EQ(texto(campo("##0.00"), 12.0), QStringLiteral("12,00"));
    // The mask keeps at most six digits, counted from the right. Shorter numbers are not padded,
    // so 1234 stays "1234", but zeros inside the six digits are kept: 1000001 prints as "000001".
    EXPECT_EQ(texto(campo("ultimos6"), 1234567.0), QStringLiteral("234567"));
    EXPECT_EQ(texto(campo("ultimos6"), 1234.0), QStringLiteral("1234"));
    EXPECT_EQ(texto(campo("ultimos6"), 1000001.0), QStringLiteral("000001"));
    // A fixed text with a condition: it prints only when the row's IMPRIME_TIPO_NOTA is in the
    // list {2, 3}.
    impressao::Campo xx;
    xx.texto = QStringLiteral("XX");
    xx.quandoValor = QStringLiteral("IMPRIME_TIPO_NOTA");
    xx.quandoEm = {2, 3};
    // A null type must behave as a value outside the list and print nothing. Types 0 and 1 give an
    // empty text as well, 2 and 3 give the mark.
    for (const auto& [tipo, sai] : {std::pair{QVariant(0), false}, {QVariant(1), false}, {QVariant(2), true}, {QVariant(3), true},
                                    {QVariant(), false}})
        EXPECT_EQ(impressao::TextoDoCampo(xx, {{QStringLiteral("IMPRIME_TIPO_NOTA"), tipo}}).isEmpty(), !sai) << tipo.toString().toStdString();
    // A number whose last six digits are all zeros is passed over by adding 1, since a box of six
    // digits would show it as 000000. 1000000 becomes 1000001 and 3000000 becomes 3000001; any
    // other number, such as 1501, comes back unchanged.
    EXPECT_EQ(impressao::ProximoNumeroSemSeisZeros(1000000), 1000001);
    EXPECT_EQ(impressao::ProximoNumeroSemSeisZeros(3000000), 3000001);
    EXPECT_EQ(impressao::ProximoNumeroSemSeisZeros(1000001), 1000001);
    EXPECT_EQ(impressao::ProximoNumeroSemSeisZeros(1501), 1501);
}

// ---------------------------------------------------------------- printing and marking

namespace {

// Where the job ends up. Arquivo writes it to a file, FilaRecusa sends it to a queue that answers
// with an error, the two Preview values print from the preview or close it, and Limite never gets
// as far as sending because the invoice has too many items.
enum class Destino { Arquivo, FilaRecusa, PreviewImprime, PreviewFecha, Limite };

// One ending of a print, run with or without a transaction already open by the caller. The field
// marca says whether the printing session must then see the invoice marked with 'I'; whether
// another session sees it depends on the transaction as well.
struct CasoMarca {
    const char* nome;
    Destino destino;
    bool transacaoDoChamador;
    bool marca;
};

// GoogleTest finds this overload by the type's namespace and shows the case name in a failure;
// without it the parameter would be shown as raw bytes.
void PrintTo(const CasoMarca& c, std::ostream* os) { *os << c.nome; }

// A fake lp that refuses every job.
struct FilaQueRecusa {
    // Order of life matters here: the destructor body puts PATH back first, and the folder with
    // the script is released after it, so PATH does not point at a folder that is already gone.
    korva::test::TempDir dir;
    // Read by the member initialiser, which runs before the constructor body changes PATH. The
    // destructor needs this earlier value.
    QByteArray pathAntigo = qgetenv("PATH");
    // Writes a small shell script named lp and puts its folder at the front of PATH, so that a job
    // sent to the print queue by this process reaches the script.
    FilaQueRecusa()
    {
        QFile s(dir.file("lp"));
        s.open(QIODevice::WriteOnly);
        // The message goes to the error output and the exit code is 1, as a real refusal would.
        // The tests then look for "the printer is stopped" in the error that the print reports.
        s.write("#!/bin/sh\necho 'lp: Unable to print: the printer is stopped.' >&2\nexit 1\n");
        s.close();
        // Without the execute permission the search through PATH would skip this script and go on
        // to a real lp, if the machine has one.
        s.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH is kept behind the new folder: the fake lp wins over any other, and the
        // rest of the commands stay reachable.
        qputenv("PATH", dir.path().toUtf8() + ':' + pathAntigo);
    }
    ~FilaQueRecusa() { qputenv("PATH", pathAntigo); }
};

// The database fixture gives each case its own connection and schema helpers; the parameter
// interface gives it a CasoMarca from the table below.
class MarcaDaImpressao : public korva::test::BizDbTest, public ::testing::WithParamInterface<CasoMarca> {};

} // namespace

// The mark is stored only for a job that was taken, and who commits it depends on the caller. Each
// case prints, then reads the mark twice: in the printing session, and from a second connection
// that sees committed data only. With the caller's transaction open, the first may already show
// 'I' while the second must still show none.
TEST_P(MarcaDaImpressao, SoOTrabalhoAceitoMarcaENuncaConfirmaOTrabalhoDoChamador)
{
    const CasoMarca& caso = GetParam();
    korva::test::TempDir dir;
    // The Velmora form takes 20 lines of items, so 21 items go over the limit; the other endings
    // need an invoice that fits.
    const double seq = criaNota(conn(), {.itens = caso.destino == Destino::Limite ? 21 : 2});
    // A second invoice carries the caller's pending change. It is not the one printed, so nothing
    // in the print itself can touch its observations.
    const double outra = criaNota(conn(), {.itens = 1});
    TextPrinter rd;
    // A Tag of 1 says that the printer set-up has already been made on this component, so a layout
    // that prepares on the first print does not ask again.
    // SetupSoNaPrimeiraImpressaoPeloComponente shows the other side.
    rd.Tag = 1;
    rd.outputFile = dir.file("nota.prn");
    std::optional<FilaQueRecusa> fila;
    if (caso.destino == Destino::FilaRecusa) {
        // With an output file the job would be written there and the queue never asked, so the
        // file name is cleared before the fake lp is put in place. The optional keeps PATH changed
        // until the end of this case and leaves the other cases with the real one.
        rd.outputFile.clear();
        fila.emplace();
    }
    if (caso.destino == Destino::PreviewImprime || caso.destino == Destino::PreviewFecha) {
        rd.OpcoesPreview.Preview = true;
        const bool imprime = caso.destino == Destino::PreviewImprime;
        // The handler stands in for the preview window. Calling send is the print button;
        // returning without it is closing the window.
        rd.previewHandler = [imprime](TextPrinter& p) { if (imprime) p.send(); };
    }
    // Opened before the print, with work still pending. The print has to join this transaction:
    // committing it would store the caller's text, and rolling it back would lose it.
    if (caso.transacaoDoChamador) {
        db().startTransaction();
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET observacoes = 'pendente do chamador'"
                                      " WHERE sequencial_nota_entrada = :1"), {outra});
    }
    const impressao::Leiaute& l = *impressao::leiauteEmbutido(QStringLiteral("velmora"));
    switch (caso.destino) {
    case Destino::FilaRecusa:
        // Without a preview the refusal has to reach the caller as an exception and carry the text
        // that lp wrote. Returning normally is reported as a failure of the test.
        try {
            impressao::ImprimeComLeiaute(l, rd, seq);
            ADD_FAILURE() << "the refusal was not reported";
        } catch (const platform::textprint::Error& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("the printer is stopped"))) << e.message().toStdString();
        }
        break;
    case Destino::Limite:
        // The expected message is registered before the call, because the dialog opens inside it.
        // After the user is told, the print ends with Abort, and the report must be closed,
        // without pages and without a file.
        korva::test::ui::dialogs().expect(platform::ui::MsgKind::Information, QStringLiteral("A nota possui mais itens que o permitido!"));
        EXPECT_THROW(impressao::ImprimeComLeiaute(l, rd, seq), db::Abort);
        EXPECT_FALSE(rd.isOpen()) << "the refused report is discarded";
        EXPECT_EQ(rd.pageCount(), 0);
        EXPECT_FALSE(QFile::exists(rd.outputFile)) << "nothing was sent";
        break;
    default:
        impressao::ImprimeComLeiaute(l, rd, seq);
    }
    // Read on the printing connection, so a mark that is written but not committed counts too. NVL
    // turns a missing mark into '-', which gives one comparison for both outcomes.
    const QString marcaNaSessao = conn().scalar(QStringLiteral("SELECT NVL(USO_INTERNO, '-') FROM korva_mat.nota_entrada"
                                                               " WHERE sequencial_nota_entrada = :1"), {seq}).toString();
    EXPECT_EQ(marcaNaSessao, caso.marca ? QStringLiteral("I") : QStringLiteral("-"));
    // A separate session sees only what has been committed, which is how the test tells a stored
    // mark from one that is still pending.
    auto segunda = bizdb.openAnother();
    if (caso.transacaoDoChamador) {
        EXPECT_TRUE(db().inTransaction()) << "the caller's transaction stays open";
        EXPECT_EQ(marcaGravada(*segunda, seq), QStringLiteral("-")) << "nothing is committed for the caller";
        // The rollback takes back both the mark and the pending text. If the print had committed
        // anywhere, the text 'pendente do chamador' would survive it and the next comparison,
        // which expects no observations, would fail.
        db().rollback();
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT NVL(observacoes, '-') FROM korva_mat.nota_entrada"
                                               " WHERE sequencial_nota_entrada = :1"), {outra}).toString(), QStringLiteral("-"));
    } else {
        // Without a caller's transaction the print commits by itself: the second session must see
        // the same mark as the first, or none after a refusal, a closed preview or too many items.
        EXPECT_EQ(marcaGravada(*segunda, seq), caso.marca ? QStringLiteral("I") : QStringLiteral("-"));
    }
}

// Five endings, each with and without the caller's transaction. Only the job written to the file
// and the one printed from the preview are marked.
const CasoMarca kCasosMarca[] = {
    CasoMarca{"aceito", Destino::Arquivo, false, true}, CasoMarca{"aceito_na_transacao", Destino::Arquivo, true, true},
                      CasoMarca{"recusado", Destino::FilaRecusa, false, false},
                      CasoMarca{"recusado_na_transacao", Destino::FilaRecusa, true, false},
                      CasoMarca{"preview_impresso", Destino::PreviewImprime, false, true},
                      CasoMarca{"preview_impresso_na_transacao", Destino::PreviewImprime, true, true},
                      CasoMarca{"preview_fechado", Destino::PreviewFecha, false, false},
                      CasoMarca{"preview_fechado_na_transacao", Destino::PreviewFecha, true, false},
                      CasoMarca{"limite", Destino::Limite, false, false}, CasoMarca{"limite_na_transacao", Destino::Limite, true, false}};

// The suite name and the case name together make the test name, so the names in the table must
// differ from one another and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Destinos, MarcaDaImpressao, ::testing::ValuesIn(kCasosMarca),
                         [](const auto& info) { return std::string(info.param.nome); });

class ImpressaoNota : public korva::test::BizDbTest {};

// The host's road says "impressa" only for a job a printer took: the preview's print refused
// by the queue (its message shown there) or the preview closed unprinted is a failure that
// names the invoice; a print that went out passes.
TEST_F(ImpressaoNota, ImpressaoExigidaFalhaQuandoNenhumaImpressoraRecebeuOTrabalho)
{
    korva::test::TempDir dir;
    const double seq = criaNota(conn(), {.itens = 1});
    // One way out of the preview. The field aceita says whether ExigeImpressaoAceita must let it
    // pass.
    struct Caso {
        const char* nome;
        bool imprimeNoPreview;
        bool filaRecusa;
        bool aceita;
    };
    const Caso casos[] = {
        {"recusada no preview", true, true, false},
        {"preview fechado", false, false, false},
        {"impressa", true, false, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Created anew in each round and destroyed at its end, so the refusing queue of the first
        // case does not reach the later ones.
        std::optional<FilaQueRecusa> fila;
        TextPrinter rd;
        rd.Tag = 1;
        // The refusal case leaves the output file empty so that the job goes to the queue; the
        // other two write to a file and do not depend on a printer.
        if (c.filaRecusa)
            fila.emplace();
        else
            rd.outputFile = dir.file("nota.prn");
        rd.OpcoesPreview.Preview = true;
        QString mostrado;
        // The refusal is caught inside the handler, as a preview window would do to show it.
        // ImprimeNotaEntrada therefore returns normally in all three cases, and its return alone
        // does not tell that anything was printed. That is what ExigeImpressaoAceita is asked
        // afterwards, on the same component.
        rd.previewHandler = [&](TextPrinter& p) {
            if (!c.imprimeNoPreview)
                return;
            try {   // the preview's print button: a refusal is shown in the preview
                p.send();
            } catch (const platform::textprint::Error& e) {
                mostrado = e.message();
            }
        };
        impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_velmora"), rd, seq);
        if (c.aceita) {
            // The accepted case ends here; the checks after it belong to the two cases in which no
            // printer took the job.
            EXPECT_NO_THROW(impressao::ExigeImpressaoAceita(rd, seq));
            continue;
        }
        if (c.filaRecusa)
            EXPECT_TRUE(mostrado.contains(QStringLiteral("the printer is stopped"))) << mostrado.toStdString();
        try {
            impressao::ExigeImpressaoAceita(rd, seq);
            ADD_FAILURE() << "reported as printed";
        } catch (const db::Error& e) {
            // The number is a double, so it is formatted with no decimals: 17 appears in the
            // message as "17" and not as "17.0" or with an exponent.
            EXPECT_EQ(e.message(), QStringLiteral("A nota de entrada de sequencial %1 não foi impressa: nenhuma impressora recebeu o trabalho.")
                                       .arg(seq, 0, 'f', 0)) << e.message().toStdString();
        }
        EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("-"));
    }
}

// The set-up belongs to the component and not to the layout. The first print calls the handler and
// leaves Tag at 1; the second, although it uses another layout on the same component, finds that
// value and goes straight on.
TEST_F(ImpressaoNota, SetupSoNaPrimeiraImpressaoPeloComponente)
{
    korva::test::TempDir dir;
    const double seq = criaNota(conn(), {.itens = 1});
    TextPrinter rd;
    rd.outputFile = dir.file("nota.txt");
    int setups = 0;
    rd.setupHandler = [&](TextPrinter&) { ++setups; return true; };
    impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_velmora"), rd, seq);
    impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_velmora_continuo"), rd, seq);
    EXPECT_EQ(setups, 1);
    EXPECT_EQ(rd.Tag, 1);
    EXPECT_TRUE(QFile(rd.outputFile).size() > 0);
}

// "Imprimir nota" prints on the list's own component: the form is seen in the preview first;
// closed unprinted it sends and marks nothing, printed from there it is marked.
TEST_F(ImpressaoNota, ImpressoraDaListaMostraOPreviewAntesDeImprimir)
{
    korva::test::TempDir dir;
    TF_Nota_Entrada_Novo lista(nullptr);
    // The component comes by reference and is the same object on each call, so what is set on it
    // here (Tag, output file, handler) still holds in the prints below. The preview is not
    // switched on in this test: it comes with the list's component.
    TextPrinter& rd = impressao::ImpressoraDaLista(lista);
    EXPECT_EQ(&impressao::ImpressoraDaLista(lista), &rd) << "kept with the window";
    rd.Tag = 1;
    rd.outputFile = dir.file("nota.txt");
    bool imprime = false;
    int previews = 0;
    rd.previewHandler = [&](TextPrinter& p) {
        ++previews;
        EXPECT_EQ(p.pageLines(1).value(5).mid(115, 2), QStringLiteral("XX")) << "the Velmora form is in the preview";
        if (imprime)
            p.send();
    };
    const double seq = criaNota(conn(), {.itens = 2});
    // In this first round the handler returns without sending: the preview was shown once, yet
    // there is no file and no mark.
    impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_velmora"), rd, seq);
    EXPECT_EQ(previews, 1);
    EXPECT_FALSE(QFile::exists(rd.outputFile));
    EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("-"));
    imprime = true;
    // The same invoice and component again, now sent from the preview. The unprinted first round
    // must leave nothing behind that keeps the second from printing and marking.
    impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_velmora"), rd, seq);
    EXPECT_EQ(previews, 2);
    EXPECT_TRUE(QFile::exists(rd.outputFile));
    EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("I"));
}

// "Recibo de materiais": a confirmed login, then the print dialog (printer or PDF file, and its
// copies) prints the receipt of the list's invoice with the confirmed user; the dialog
// cancelled or the login refused prints nothing.
TEST_F(ImpressaoNota, ReciboDeMateriaisPelaConfirmacaoEPeloDialogoDeImpressao)
{
    korva::test::TempDir dir;
    TF_Nota_Entrada_Novo lista(nullptr);
    const double seq = criaNota(conn(), {.itens = 1});
    // The list's own query needs its parameters filled before it is used: the key and the two ends
    // of the period.
    platform::db::Query& notas = lista.Q_Nota_Entrada();
    notas.paramByName(QStringLiteral("CHAVE")).setAsFloat(0);
    for (const char* data : {"DATA_INICIAL", "DATA_FINAL"})
        notas.paramByName(QString::fromLatin1(data)).setAsDateTime(QDateTime(QDate(2000, 1, 1), QTime()));
    // ReciboMateriaisDaLista receives the window and no invoice number, so the list has to stand
    // on this invoice first. If the result is not exactly one, the test stops here.
    ASSERT_EQ(korva::test::abreSoANota(notas, seq), 1);
    struct Caso {
        const char* nome;
        bool conecta, imprime;
    };
    // The three ways through the two dialogs. There is no case with a refused login and a print,
    // because the print dialog must not open then.
    for (const Caso& c : {Caso{"impresso", true, true}, Caso{"diálogo cancelado", true, false}, Caso{"login recusado", false, false}}) {
        SCOPED_TRACE(c.nome);
        // Forgets the dialogs of the previous round. The check at the end walks through the calls
        // made, and a print dialog left over from an earlier case would make the refused login
        // fail.
        korva::test::ui::dialogs().clear();
        const QString pdf = dir.file(QStringLiteral("recibo-%1.pdf").arg(QString::fromUtf8(c.nome)));
        // Answers the confirmation form in place of a user. It sets what the form would hold after
        // a login (connected or not, and the user) and returns the matching result; both are set
        // so that the receipt finds the same answer whichever one it reads. The cast relies on the
        // form registered under this name being TF_Login_Confirmacao.
        korva::test::ui::modal().when(QStringLiteral("F_Login_Confirmacao"), [&](platform::ui::Form& f) {
            auto& l = static_cast<TF_Login_Confirmacao&>(f);
            EXPECT_FALSE(l.Usuario()->isEnabled()) << "the user is the session's";
            l.setConectou(c.conecta);
            l.setCurrent_user(QStringLiteral("CONFERENTE"));
            return c.conecta ? platform::ui::ModalResult::Ok : platform::ui::ModalResult::Cancel;
        });
        // The print dialog is expected only after an accepted login. An expected step that nobody
        // opens would leave allAnswered false, so the refused case must not register one.
        if (c.conecta) {
            auto& passo = korva::test::ui::dialogs().expect(platform::ui::DialogKind::Printer, QStringLiteral("Recibo de materiais"));
            // The answer names a printer, asks for two copies and gives a PDF file. The file is
            // what the test can look for afterwards: it must exist in this case and in neither of
            // the others.
            if (c.imprime)
                passo.answerText(QStringLiteral("Almoxarifado")).answerCopies(2).answerPdfFile(pdf);
            else
                passo.cancel();
        }
        impressao::ReciboMateriaisDaLista(lista);
        EXPECT_TRUE(korva::test::ui::dialogs().allAnswered());
        EXPECT_EQ(QFile::exists(pdf), c.imprime);
        if (!c.conecta)
            for (const auto& chamada : korva::test::ui::dialogs().calls())
                EXPECT_NE(chamada.dialog, platform::ui::DialogKind::Printer) << "no print dialog without the login";
    }
}

// Two kinds of bad input, an invoice that does not exist and one whose linked records are missing,
// tried on a fixed and on a continuous form. The refusal must come before the report is opened,
// with a text that tells the user what is missing.
TEST_F(ImpressaoNota, NotaOuCabecalhoAusenteDizOQueFaltaENadaEnviaNemMarca)
{
    korva::test::TempDir dir;
    TextPrinter rd;
    rd.Tag = 1;
    rd.outputFile = dir.file("nota.txt");
    const double semCliente = criaNota(conn(), {.itens = 1});
    // Clears the client and points the category at 999. The expected message lists both, "cliente,
    // categoria", so the check has to collect what is missing and not stop at the first gap.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET codigo_cliente = NULL, sequencial_categoria_entrada = 999"
                                  " WHERE sequencial_nota_entrada = :1"), {semCliente});
    const std::pair<double, QString> casos[] = {
        {999999, QStringLiteral("Nota de entrada 999999 não encontrada para impressão.")},
        {semCliente, QStringLiteral("A nota de entrada %1 (sequencial %2) não pode ser impressa: falta cliente, categoria."
                                    " Escolha o cliente nas opções de impressão.")
                         .arg(conn().scalar(QStringLiteral("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                            {semCliente}).toString())
                         .arg(qlonglong(semCliente))},
    };
    for (const char* exportacao : {"ex_imprime_nota_entrada_velmora", "ex_imprime_nota_entrada_velmora_continuo"})
        for (const auto& [seq, mensagem] : casos) {
            // The database error must hold the complete message, compared as a whole. A print that
            // goes through is reported with the number of the invoice.
            try {
                impressao::ImprimeNotaEntrada(QLatin1String(exportacao), rd, seq);
                ADD_FAILURE() << "printed " << seq;
            } catch (const db::Error& e) {
                EXPECT_EQ(e.message(), mensagem);
            }
            // The list asks first and gets the same refusal.
            EXPECT_EQ(impressao::RecusaImpressao(QLatin1String(exportacao), seq), mensagem);
            EXPECT_FALSE(QFile::exists(rd.outputFile));
            EXPECT_FALSE(rd.isOpen()) << "no report was opened";
        }
    // Checked once after the four attempts: none of them may have left a mark.
    EXPECT_EQ(marcaGravada(conn(), semCliente), QStringLiteral("-"));
}

// An empty name, an unknown one and one written in capitals all end with the same general message.
// ExportacaoPorNome compares letter case, so a name stored in the configuration has to be written
// exactly as in the table.
TEST_F(ImpressaoNota, ExportacaoDesconhecidaOuSemLeiauteNaoImprime)
{
    TextPrinter rd;
    for (const char* nome : {"", "ex_nao_existe", "EX_IMPRIME_NOTA_ENTRADA_FENNALDO"}) {
        try {
            impressao::ImprimeNotaEntrada(QLatin1String(nome), rd, 17);
            ADD_FAILURE() << nome;
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Não foi possível executar a impressão da nota!")) << nome;
        }
    }
}

TEST_F(ImpressaoNota, EmpresaDespachadaImprimePeloLeiauteDelaETerminaNormalmente)
{
    korva::test::TempDir dir;
    const double seq = criaNota(conn(), {.itens = 2});
    // A copy of the built-in layout, because leiauteEmbutido hands out a pointer to a shared
    // description. The dispatch added next must not reach the other tests.
    impressao::Leiaute l = *impressao::leiauteEmbutido(QStringLiteral("velmora"));
    // Sends company 1, the one of this invoice, to the continuous form. The 88 report lines
    // checked below belong to that form, against 86 of the Velmora form the print started with.
    l.despacho.insert(1, QStringLiteral("ex_imprime_nota_entrada_velmora_continuo"));
    TextPrinter rd;
    rd.Tag = 1;
    rd.outputFile = dir.file("nota.txt");
    // The dispatch prints through the other layout and then returns as a normal print does; an
    // exception used to leave the first layout must not come out to the caller.
    EXPECT_NO_THROW(impressao::ImprimeComLeiaute(l, rd, seq));
    EXPECT_EQ(rd.reportLines(), 88) << "the company's continuous form printed it";
    EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("I"));
}

TEST_F(ImpressaoNota, NotaDeDemonstracao4148SaiNoFormularioComTransportadoraETitulos)
{
    korva::test::TempDir dir;
    // The demonstration invoice is found by company and number, since its key is not fixed in the
    // test.
    const double seq = conn().scalar(QStringLiteral("SELECT sequencial_nota_entrada FROM korva_mat.nota_entrada"
                                                    " WHERE codigo_empresa = 1 AND nota_entrada = 4148")).toDouble();
    TextPrinter rd;
    rd.Tag = 1;
    try {
        impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_velmora"), rd, seq);
        ADD_FAILURE() << "printed without the client the entity form reads";
    } catch (const db::Error& e) {
        // The full stop right after "cliente" matters: the client is the only thing missing. With
        // a category missing too, the list would go on with a comma.
        EXPECT_TRUE(e.message().contains(QStringLiteral(": falta cliente."))) << e.message().toStdString();
    }
    // The client the print options set: the supplier's customer record.
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET codigo_cliente = 290 WHERE sequencial_nota_entrada = :1"), {seq});
    rd.Tag = 1;
    rd.outputFile = dir.file("nota.txt");
    // The export name comes from the configuration table this time, so this also checks that the
    // stored name is one the print accepts.
    impressao::ImprimeNotaEntrada(conn().scalar(QStringLiteral("SELECT imprime_nota_entrada FROM korva.config_korva")).toString(), rd, seq);
    const QStringList linhas = rd.pageLines(1);
    EXPECT_TRUE(linhas[3].contains(QStringLiteral("004148")));
    EXPECT_TRUE(linhas[15].contains(QStringLiteral("AGROPECUARIA BOA ESPERANCA LTDA")));
    EXPECT_TRUE(linhas[15].contains(QStringLiteral("11.222.333/0001-81")));
    EXPECT_TRUE(linhas[26].startsWith(QStringLiteral("             SEIS MIL E CEM REAIS")));
    EXPECT_TRUE(linhas[26].contains(QStringLiteral("4148/1"))) << linhas[26].toStdString();
    EXPECT_TRUE(linhas[27].contains(QStringLiteral("4148/2")));
    EXPECT_TRUE(linhas[62].contains(QStringLiteral("TRANSPORTADORA SERRA AZUL LTDA")));
    EXPECT_TRUE(linhas[62].contains(QStringLiteral("08.741.562/0001-70")));
    EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("I"));
}

// ---------------------------------------------------------------- item areas, in memory

namespace {

// A context built by hand, so that the item areas can be tested without a database. The header
// total does not follow from the items, which are worth 10 each; the fixed carrier name "O Mesmo"
// serves the tests as a mark that the carrier box was printed.
impressao::ContextoImpressao contextoEmMemoria(int itens, const QString& observacoes, double total = 1234.5)
{
    impressao::ContextoImpressao ctx;
    ctx.cabecalho[QStringLiteral("VALOR_TOTAL")] = total;
    ctx.cabecalho[QStringLiteral("OBSERVACOES")] = observacoes;
    ctx.cabecalho[QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA")] = QStringLiteral("O Mesmo");
    // The items are numbered from 1 in their description, so a test can tell which one stands on a
    // line. The code 1901 is the same in all of them and is used to find the first item line of a
    // page.
    for (int i = 0; i < itens; ++i)
        ctx.itens.push_back({{QStringLiteral("CODIGO_MATERIAL"), 1901},
                             {QStringLiteral("DESCRICAO"), QStringLiteral("ITEM %1").arg(i + 1)},
                             {QStringLiteral("QUANTIDADE_UND"), 1.0},
                             {QStringLiteral("VALOR_TOTAL"), 10.0}});
    return ctx;
}

// Gives the first line, counted from 1, whose text begins with the one asked for once blanks are
// trimmed, so the column does not matter. 0 means that the page has no such line, which the tests
// also use as an expected value.
int linhaQueComeca(const TextPrinter& rd, int pagina, const QString& texto)
{
    const QStringList linhas = rd.pageLines(pagina);
    for (int i = 0; i < linhas.size(); ++i)
        if (linhas[i].trimmed().startsWith(texto))
            return i + 1;
    return 0;
}

} // namespace

// On the fixed form the observation lines share the 20 lines of the item area. 18 items and two
// observation lines make 20 and fit; 19 and two make 21 and are refused, as 21 items alone are.
TEST(AreaDeItens, FormularioFixoContaItensEObservacoesContraOLimite)
{
    const impressao::Leiaute& l = *impressao::leiauteEmbutido(QStringLiteral("velmora"));
    const QString duasPecas = QString(120, u'o');   // 80 + 40 characters: two observation lines
    struct Caso { int itens; QString obs; bool recusa; int ultimaLinha; };
    const Caso casos[] = {
        {18, duasPecas, false, 52},   // 20 lines print, the second observation line on line 52
        {19, duasPecas, true, 0},
        {20, QString(), false, 52},   // the last item on line 52
        {21, QString(), true, 0},
    };
    for (const Caso& c : casos) {
        TextPrinter rd;
        impressao::AbrePagina(l, rd);
        if (c.recusa) {
            EXPECT_THROW(impressao::MontaPaginas(l, contextoEmMemoria(c.itens, c.obs), rd), impressao::LimiteItens) << c.itens;
            continue;
        }
        impressao::MontaPaginas(l, contextoEmMemoria(c.itens, c.obs), rd);
        const QStringList linhas = rd.pageLines(1);
        EXPECT_FALSE(linhas[c.ultimaLinha - 1].trimmed().isEmpty()) << c.itens;
        EXPECT_TRUE(linhas[c.ultimaLinha].trimmed().isEmpty()) << c.itens;
    }
}

TEST(AreaDeItens, ExtensoDeTresPecasEmpurraOsTitulos)
{
    const impressao::Leiaute& l = *impressao::leiauteEmbutido(QStringLiteral("velmora"));
    impressao::ContextoImpressao ctx = contextoEmMemoria(1, QString(), 987654321987.65);
    for (int t = 0; t < 3; ++t)
        ctx.titulos.push_back({{QStringLiteral("NUMERO_TITULO"), QStringLiteral("T%1").arg(t + 1)}, {QStringLiteral("VALOR"), 1.0}});
    // More than 160 characters are needed for a third piece. If the wording ever got shorter, the
    // test would stop here and not compare the wrong lines.
    ASSERT_GT(impressao::ValorPorExtenso(987654321987.65).size(), 160);
    TextPrinter rd;
    impressao::AbrePagina(l, rd);
    impressao::MontaPaginas(l, ctx, rd);
    const QStringList linhas = rd.pageLines(1);
    for (int linha = 27; linha <= 29; ++linha)
        EXPECT_EQ(linhas[linha - 1].mid(13, 3), RemoveAcentos(impressao::ValorPorExtenso(987654321987.65).mid((linha - 27) * 80, 3))) << linha;
    EXPECT_EQ(linhas[28].mid(100, 2), QStringLiteral("T1")) << "the titles start on the words' last line";
    EXPECT_EQ(linhas[30].mid(100, 2), QStringLiteral("T3"));
}

TEST(AreaDeItens, FormularioPaginadoTransportaQuandoOsItensOuAsObservacoesNaoCabem)
{
    const impressao::Leiaute& l = *impressao::leiauteEmbutido(QStringLiteral("velmora_continuo"));
    const QString umaLinha = QString(100, u'o');
    struct Caso { int itens; QString obs; int formularios; int linhaATransportar; int linhaUltimoItem; };
    const Caso casos[] = {
        {25, QString(), 1, 0, 52},
        {26, QString(), 2, 53, 29},
        {25, umaLinha, 2, 52, 29},   // the last item moves to the next form with its observation
        {24, umaLinha, 1, 0, 51},    // one form, the observation on line 52
        {0, umaLinha, 1, 0, 0},      // no item, no observation, the totals printed
    };
    for (const Caso& c : casos) {
        TextPrinter rd;
        impressao::AbrePagina(l, rd);
        impressao::MontaPaginas(l, contextoEmMemoria(c.itens, c.obs), rd);
        // A page break after the last form must not add an empty page: the count compared next is
        // still the number of forms of the case.
        rd.Novapagina();
        EXPECT_EQ(rd.pageCount(), c.formularios) << c.itens;
        EXPECT_EQ(linhaQueComeca(rd, 1, QStringLiteral("A TRANSPORTAR")), c.linhaATransportar) << c.itens;
        if (c.formularios == 2) {
            EXPECT_EQ(linhaQueComeca(rd, 2, QStringLiteral("DE TRANSPORTE")), 28) << c.itens;
            EXPECT_EQ(linhaQueComeca(rd, 2, QStringLiteral("1901")), c.linhaUltimoItem) << c.itens;
            EXPECT_TRUE(rd.pageLines(1)[56].contains(QStringLiteral("********"))) << "starred totals on the carried-over form";
            EXPECT_TRUE(rd.pageLines(2)[62].contains(QStringLiteral("O Mesmo")));
        }
        const int ultima = rd.pageCount();
        if (!c.obs.isEmpty() && c.itens > 0) {
            EXPECT_EQ(linhaQueComeca(rd, ultima, QStringLiteral("ooo")), c.itens == 24 ? 52 : 30) << c.itens;
        }
        if (c.itens == 0) {
            EXPECT_EQ(linhaQueComeca(rd, 1, QStringLiteral("ooo")), 0);
        }
        EXPECT_TRUE(rd.pageLines(ultima)[62].contains(QStringLiteral("O Mesmo"))) << "the totals block on the last form";
    }
}

// LeContexto fills the gaps of the carrier box when it reads the invoice. Without carrier and
// plate the plate reads "DVS", the name "O Mesmo" and the freight type 2; a carrier named PROPRIO
// turns the freight type into 1.
TEST_F(ImpressaoNota, SemTransportadoraNemPlacaImprimeDVSEProprioEhFreteUm)
{
    const double semPlaca = criaNota(conn(), {.itens = 1, .transportadora = false});
    conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET placa_veiculo = NULL WHERE sequencial_nota_entrada = :1"), {semPlaca});
    const impressao::Leiaute& l = *impressao::leiauteEmbutido(QStringLiteral("velmora"));
    impressao::ContextoImpressao ctx = impressao::LeContexto(l, semPlaca);
    EXPECT_EQ(ctx.cabecalho.value(QStringLiteral("PLACA_CAMINHAO")).toString(), QStringLiteral("DVS"));
    EXPECT_EQ(ctx.cabecalho.value(QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA")).toString(), QStringLiteral("O Mesmo"));
    EXPECT_EQ(ctx.cabecalho.value(QStringLiteral("TIPO_FRETE")).toInt(), 2);
    // The default invoice of criaNota uses this carrier, so renaming the record is enough. It is
    // done after the first invoice has been read, which has no carrier and does not depend on it.
    conn().execute(QStringLiteral("UPDATE korva_ven.transportadora SET razao_social = 'PROPRIO' WHERE sequencial_transportadora = 9"));
    const double proprio = criaNota(conn(), {.itens = 1});
    EXPECT_EQ(impressao::LeContexto(l, proprio).cabecalho.value(QStringLiteral("TIPO_FRETE")).toInt(), 1);
}

// ---------------------------------------------------------------- company dispatch, failures, numbering

namespace {

// Where the form's entry mark "XX" stands tells which form printed.
bool marcaDeEntradaEm(const TextPrinter& rd, int linha, int coluna)
{
    // Line and column are counted from 1, as in the descriptions. A line that the page does not
    // have gives an empty text and so false, not an access outside the list.
    return rd.pageLines(1).value(linha - 1).mid(coluna - 1, 2) == QLatin1String("XX");
}

} // namespace

// Seven exports, each printed for companies 1, 4 and 5. Where the layout dispatches, company 4
// must come out on the Ibiuna form and 5 on the Itajai form; the others print all three companies
// on their own form.
TEST_F(ImpressaoNota, EmpresasQuatroECincoSaemNosFormulariosDeIbiunaEItajai)
{
    korva::test::TempDir dir;
    struct Formulario { int linhas, linhaXX, colunaXX; };
    const Formulario ibiuna{96, 3, 100}, itajai{96, 2, 85};
    struct Caso { const char* exportacao; Formulario proprio; bool despacha; };
    const Caso casos[] = {
        {"ex_imprime_nota_entrada_velmora", {86, 6, 116}, true},
        {"ex_imprime_nota_entrada_velmora_continuo", {88, 3, 122}, true},
        {"ex_imprime_nota_entrada_velmora_iguatemi", {88, 3, 122}, true},
        {"ex_imprime_nota_entrada_velmora_jiparana", {88, 2, 122}, true},
        {"ex_ImpressaoNotaEntradaHostavelTaviremo", {88, 3, 126}, false},
        {"ex_imprime_nota_entrada_velmora_ibiuna", ibiuna, false},
        {"ex_imprime_nota_entrada_velmora_itajai", itajai, false},
    };
    for (const Caso& c : casos)
        for (const int empresa : {1, 4, 5}) {
            const double seq = criaNota(conn(), {.itens = 2, .empresa = empresa});
            TextPrinter rd;
            rd.Tag = 1;
            // A separate file for each export and company, so that no print writes over the one
            // before.
            rd.outputFile = dir.file(QStringLiteral("%1_%2.txt").arg(QLatin1String(c.exportacao)).arg(empresa));
            EXPECT_NO_THROW(impressao::ImprimeNotaEntrada(QLatin1String(c.exportacao), rd, seq)) << c.exportacao << " " << empresa;
            // Reads from left to right: a layout without dispatch, or company 1, keeps its own
            // form; after that, 4 means Ibiuna and what is left, 5, means Itajai.
            const Formulario esperado = !c.despacha || empresa == 1 ? c.proprio : empresa == 4 ? ibiuna : itajai;
            EXPECT_EQ(rd.reportLines(), esperado.linhas) << c.exportacao << " " << empresa;
            EXPECT_TRUE(marcaDeEntradaEm(rd, esperado.linhaXX, esperado.colunaXX)) << c.exportacao << " " << empresa;
            // The mark must be stored on the dispatched road as well as on the direct one, and
            // once the print has returned normally.
            EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("I")) << c.exportacao << " " << empresa;
        }
}

// A company that cannot be read: the continuous forms warn and go on (the header query then
// stops them before anything is opened); the fixed form hands the error to the host unwarned.
TEST_F(ImpressaoNota, EmpresaQueNaoSeLeAvisaNosFormulariosContinuos)
{
    // Without the table the read of the company fails, and so does the header query after it. The
    // invoice number 17 passed below therefore does not have to exist.
    bizdb.dropTable(QStringLiteral("korva_mat.nota_entrada"));
    for (const char* exportacao : {"ex_imprime_nota_entrada_velmora_continuo", "ex_ImpressaoNotaEntradaHostavelTaviremo",
                                   "ex_imprime_nota_entrada_velmora"}) {
        // The last name in the list is the only fixed form; the two others are continuous and
        // warn.
        const bool continuo = QLatin1String(exportacao) != QLatin1String("ex_imprime_nota_entrada_velmora");
        korva::test::ui::dialogs().clear();
        if (continuo)
            korva::test::ui::dialogs().expect(platform::ui::MsgKind::Warning, QStringLiteral("Nota Fiscal não encontrada para impressão."));
        TextPrinter rd;
        rd.Tag = 1;
        // The error reaches the caller in all three cases. The warning of the continuous forms
        // comes in addition to it and does not replace it.
        EXPECT_THROW(impressao::ImprimeNotaEntrada(QLatin1String(exportacao), rd, 17), db::Error) << exportacao;
        EXPECT_FALSE(rd.isOpen()) << exportacao;
        const auto& chamadas = korva::test::ui::dialogs().calls();
        // The exact number of dialogs is compared, so a second warning, or one shown by the fixed
        // form, fails too. The assertion also protects the access to the first call below.
        ASSERT_EQ(chamadas.size(), continuo ? 1u : 0u) << exportacao;
        if (continuo)
            EXPECT_EQ(chamadas[0].caption, QStringLiteral(".:: Advertência ::.")) << exportacao;
    }
}

// An error that comes while the report is already open must undo everything: the pages placed, the
// file, the mark, the number and the transaction. Four exports are tried, among them Tarunel's,
// which gives the invoice a new number when it prints.
TEST_F(ImpressaoNota, ErroDepoisDeAbrirNadaImprimeNemMarca)
{
    korva::test::TempDir dir;
    for (const char* exportacao : {"ex_imprime_nota_entrada_velmora", "ex_imprime_nota_entrada_velmora_continuo",
                                   "ex_ImpressaoNotaEntradaHostavelTaviremo", "ex_imprime_nota_entrada_tarunelCP"}) {
        const double seq = criaNota(conn(), {.itens = 2});
        // The number before the attempt, compared again after it, since a numbering form could
        // have changed it.
        const double numero = conn().scalar(QStringLiteral("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                            {seq}).toDouble();
        TextPrinter rd;
        rd.outputFile = dir.file(QStringLiteral("%1.txt").arg(QLatin1String(exportacao)));
        // Tag is left unset here so that the set-up is asked for, and the handler fails at that
        // point. This brings the error in after the checks on the invoice have passed.
        rd.setupHandler = [](TextPrinter&) -> bool { throw db::Error(QStringLiteral("falha no diálogo de impressão")); };
        EXPECT_THROW(impressao::ImprimeNotaEntrada(QLatin1String(exportacao), rd, seq), db::Error) << exportacao;
        EXPECT_FALSE(rd.isOpen()) << exportacao;
        EXPECT_EQ(rd.pageCount(), 0) << "what was placed is discarded: " << exportacao;
        EXPECT_FALSE(QFile::exists(rd.outputFile)) << exportacao;
        EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("-")) << exportacao;
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"),
                                {seq}).toDouble(), numero) << exportacao;
        // No transaction was open before the call, so none may remain: one left open would take in
        // whatever the caller does next.
        EXPECT_FALSE(db().inTransaction()) << exportacao;
    }
}

namespace {

// Reads through the connection it is given. With the test's own connection it sees pending
// changes, with a second one only what is committed, and the numbering test uses both.
double numeroDaNota(platform::db::Connection& c, double seq)
{
    return c.scalar(QStringLiteral("SELECT nota_entrada FROM korva_mat.nota_entrada WHERE sequencial_nota_entrada = :1"), {seq}).toDouble();
}

} // namespace

// The first print takes the next number of the series and stores it together with the mark; later
// prints show the stored number. Two ways to define the series are tried, by the company's
// parameters, and at the end a job that fails must give back both number and mark.
TEST_F(ImpressaoNota, TarunelNumeraAPrimeiraImpressaoPelaSerieEGuardaONumeroComAMarca)
{
    korva::test::TempDir dir;
    // Company 5 numbers by its own sales parameters, made here.
    conn().execute(QStringLiteral("INSERT INTO korva_ven.parametros (codigo_empresa, controla_numeracao_nota) VALUES (5, 0)"));
    // Makes an invoice that counts as already printed, with the species, series, number and origin
    // given. These are the invoices from which the next number is taken.
    auto serie = [&](const QString& especie, const QString& serieNota, int numero, const QString& origem) {
        const double s = criaNota(conn(), {.itens = 1, .empresa = 5, .usoInterno = "I"});
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET especie = :1, serie = :2, nota_entrada = :3, origem = :4"
                                      " WHERE sequencial_nota_entrada = :5"), {especie, serieNota, numero, origem, s});
    };
    // Series a: every 'NF' invoice of the company; an invoice of origin 'D' never counts.
    serie(QStringLiteral("NF"), QStringLiteral("1"), 880, QStringLiteral("M"));
    // The highest number of the species is this 990, but its origin 'D' leaves it out. The next
    // number comes from 880 and is 881, not 991.
    serie(QStringLiteral("NF"), QStringLiteral("1"), 990, QStringLiteral("D"));
    // Series b: the species and series of the sales parameters.
    serie(QStringLiteral("NFP"), QStringLiteral("7"), 41, QStringLiteral("M"));
    const QString exportacao = QStringLiteral("ex_imprime_nota_entrada_tarunelCP");
    auto imprime = [&](double seq) {
        TextPrinter rd;
        rd.Tag = 1;
        rd.outputFile = dir.file(QStringLiteral("tarunel.txt"));
        impressao::ImprimeNotaEntrada(exportacao, rd, seq);
        const QStringList linhas = rd.pageLines(1);
        EXPECT_EQ(linhas[61].mid(143, 6), linhas[3].mid(143, 6)) << "both number boxes show one number";
        return linhas[3].mid(143, 6);
    };
    // An invoice of company 5 not printed yet, with the provisional number 1. Printing has to
    // replace that number.
    auto primeira = [&] {
        const double s = criaNota(conn(), {.itens = 1, .empresa = 5});
        conn().execute(QStringLiteral("UPDATE korva_mat.nota_entrada SET especie = 'NF', nota_entrada = 1 WHERE sequencial_nota_entrada = :1"), {s});
        return s;
    };
    auto outra = bizdb.openAnother();

    const double a = primeira();
    EXPECT_EQ(imprime(a), QStringLiteral("000881"));
    EXPECT_EQ(numeroDaNota(*outra, a), 881) << "the number printed is the invoice's, committed with the mark";
    EXPECT_EQ(marcaGravada(*outra, a), QStringLiteral("I"));
    // The invoice now has its mark, so the number is not taken again from the series; otherwise
    // this print would show 882.
    EXPECT_EQ(imprime(a), QStringLiteral("000881")) << "a reprint shows the same number";
    const double b = primeira();
    // The number 881 stored by the first invoice is now the highest of the series, which makes
    // this one 882.
    EXPECT_EQ(imprime(b), QStringLiteral("000882")) << "two invoices never show one number";

    // The parameters now name a species and series of their own. Only the invoice numbered 41
    // belongs to it, so the next number is 42 although the other series has reached 882.
    conn().execute(QStringLiteral("UPDATE korva_ven.parametros SET controla_numeracao_nota = 1, especie = 'NFP', serie = '7'"
                                  " WHERE codigo_empresa = 5"));
    const double c = primeira();
    EXPECT_EQ(imprime(c), QStringLiteral("000042"));

    // A refused job stores neither the number nor the mark.
    const double d = primeira();
    const double antes = numeroDaNota(conn(), d);
    TextPrinter recusa;
    recusa.Tag = 1;
    // The folder does not exist, so the job fails when it is written, after the number has been
    // worked out and placed on the page.
    recusa.outputFile = dir.file(QStringLiteral("nao-existe/tarunel.txt"));
    EXPECT_THROW(impressao::ImprimeNotaEntrada(exportacao, recusa, d), platform::textprint::Error);
    // Read from the second connection: the number is still the one from before the print, the mark
    // is missing, and no transaction remains that could store them later.
    EXPECT_EQ(numeroDaNota(*outra, d), antes);
    EXPECT_EQ(marcaGravada(*outra, d), QStringLiteral("-"));
    EXPECT_FALSE(db().inTransaction());
}

// Company 4 has no row in the sales parameters, so there is no rule to number by. The print must
// stop with a message that names the company, before a report is opened.
TEST_F(ImpressaoNota, TarunelSemParametrosDeVendasNaoImprime)
{
    korva::test::TempDir dir;
    const double seq = criaNota(conn(), {.itens = 1, .empresa = 4});
    TextPrinter rd;
    rd.Tag = 1;
    rd.outputFile = dir.file(QStringLiteral("tarunel.txt"));
    try {
        impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_tarunelCP"), rd, seq);
        ADD_FAILURE() << "printed without a number";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("A empresa 4 não tem parâmetros de vendas para numerar a nota."));
    }
    EXPECT_FALSE(rd.isOpen());
    EXPECT_FALSE(QFile::exists(rd.outputFile));
    EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("-"));
}

TEST(AreaDeItens, ObservacoesAlemDoFormularioContinuamNoSeguinte)
{
    const impressao::Leiaute& l = *impressao::leiauteEmbutido(QStringLiteral("velmora_continuo"));
    // 22 items on lines 28 to 49, then 24 pieces of 130 (a to x), more than a form holds: the
    // last item stays, three pieces fit (50 to 52), the rest go on to the next form.
    QString obs;
    // Each piece of 130 characters has its own letter, from a to x, so that a line of the page
    // shows which piece it holds.
    for (int i = 0; i < 24; ++i)
        obs += QString(130, QChar(u'a' + i));
    TextPrinter rd;
    impressao::AbrePagina(l, rd);
    impressao::MontaPaginas(l, contextoEmMemoria(22, obs), rd);
    rd.Novapagina();
    ASSERT_EQ(rd.pageCount(), 2);
    EXPECT_EQ(linhaQueComeca(rd, 1, QStringLiteral("1901")), 28);
    EXPECT_EQ(linhaQueComeca(rd, 1, QStringLiteral("aaa")), 50);
    EXPECT_EQ(linhaQueComeca(rd, 1, QStringLiteral("ccc")), 52);
    EXPECT_EQ(linhaQueComeca(rd, 1, QStringLiteral("A TRANSPORTAR")), 53);
    EXPECT_TRUE(rd.pageLines(1)[56].contains(QStringLiteral("********"))) << "the totals of the first form are starred";
    EXPECT_EQ(linhaQueComeca(rd, 2, QStringLiteral("DE TRANSPORTE")), 28);
    // Three of the 24 pieces stay on the first form, which leaves 21, d to x. They start right
    // below the carry-over line, on 29, and end on 49. No item goes along, unlike the case of a
    // single observation line that does not fit.
    EXPECT_EQ(linhaQueComeca(rd, 2, QStringLiteral("ddd")), 29);
    EXPECT_EQ(linhaQueComeca(rd, 2, QStringLiteral("xxx")), 49);
    EXPECT_FALSE(rd.pageLines(2)[56].contains(QStringLiteral("*"))) << "the totals stand on the last form";
}

TEST(AreaDeItens, ItajaiTerminaOsItensAcimaDosTotais)
{
    const impressao::Leiaute& l = *impressao::leiauteEmbutido(QStringLiteral("velmora_itajai"));
    TextPrinter rd;
    impressao::AbrePagina(l, rd);
    impressao::MontaPaginas(l, contextoEmMemoria(18, QString()), rd);
    EXPECT_EQ(rd.pageLines(1)[37].mid(15, 7), QStringLiteral("ITEM 18")) << "the 18th line is line 38";
    // A new component, since the first one already holds a finished page.
    TextPrinter rd2;
    impressao::AbrePagina(l, rd2);
    EXPECT_THROW(impressao::MontaPaginas(l, contextoEmMemoria(19, QString()), rd2), impressao::LimiteItens)
        << "a 19th line would fall on the totals of line 39";
}

// Thirteen items are the most this form takes, and the observations do not count because they have
// lines of their own. The refusal comes as a message and Abort, and the number, which the first
// print would have changed, must stay as it was.
TEST_F(ImpressaoNota, TarunelAcimaDeTrezeItensNaoImprimeNemNumera)
{
    korva::test::TempDir dir;
    const double seq = criaNota(conn(), {.itens = 14, .observacoes = "Sem observacoes contadas."});
    const double numero = numeroDaNota(conn(), seq);
    TextPrinter rd;
    rd.Tag = 1;
    rd.outputFile = dir.file(QStringLiteral("tarunel.txt"));
    korva::test::ui::dialogs().expect(platform::ui::MsgKind::Information, QStringLiteral("A nota possui mais itens que o permitido!"));
    EXPECT_THROW(impressao::ImprimeNotaEntrada(QStringLiteral("ex_imprime_nota_entrada_tarunelCP"), rd, seq), db::Abort);
    EXPECT_FALSE(rd.isOpen());
    EXPECT_FALSE(QFile::exists(rd.outputFile));
    EXPECT_EQ(numeroDaNota(conn(), seq), numero);
    EXPECT_EQ(marcaGravada(conn(), seq), QStringLiteral("-"));
    EXPECT_FALSE(db().inTransaction());
}

TEST(AreaDeItens, TarunelObservacoesEmLinhasFixasETransportadoraSemAcentos)
{
    const impressao::Leiaute& l = *impressao::leiauteEmbutido(QStringLiteral("tarunel_cp"));
    // The first 80 characters fill one piece, and the blanks around "fim" fall into the second.
    // The leading ones must stay on the page; the trailing ones do not show because the lines of a
    // page are trimmed on the right.
    impressao::ContextoImpressao ctx = contextoEmMemoria(2, QString(80, u'a') + QStringLiteral("   fim   "));
    ctx.cabecalho[QStringLiteral("RAZAO_SOCIAL_TRANSPORTADORA")] = QStringLiteral("TRANSPORTES SÃO JOSÉ DA CONCEIÇÃO");
    ctx.cabecalho[QStringLiteral("TOTAL_PRODUTOS")] = 20.0;
    ctx.cabecalho[QStringLiteral("DESCONTO")] = 5.0;
    TextPrinter rd;
    impressao::AbrePagina(l, rd);
    impressao::MontaPaginas(l, ctx, rd);
    const QStringList linhas = rd.pageLines(1);
    EXPECT_EQ(linhas[43].mid(1, 33), QStringLiteral("TRANSPORTES SAO JOSE DA CONCEICAO"));
    EXPECT_EQ(linhas[32].mid(6, 3), QStringLiteral("aaa")) << "the observations stand on line 33 whatever the items";
    EXPECT_EQ(linhas[33].mid(6), QStringLiteral("   fim")) << "the second piece keeps its blanks";
    EXPECT_EQ(linhas[38].mid(137), QStringLiteral("     20,00")) << "the products total, once";
    EXPECT_TRUE(rd.check().empty());
}

// Sorvelha's header and item statements carry its own screen tag; another layout keeps the
// tags of the shared statements.
TEST(CargaLeiaute, SorvelhaMarcaSuasConsultasComSuaTela)
{
    const impressao::Leiaute* sorvelha = impressao::leiauteEmbutido(QStringLiteral("sorvelha"));
    const impressao::Leiaute* outro = impressao::leiauteEmbutido(QStringLiteral("dranquel"));
    ASSERT_TRUE(sorvelha && outro);
    // The count makes sure that the layout's tag takes the place of the shared one. Added beside
    // it, the statement would begin correctly and still carry two.
    for (const QString& sql : {impressao::SqlCabecalhoImpressao(*sorvelha), impressao::SqlItensImpressao(*sorvelha)}) {
        EXPECT_TRUE(sql.startsWith(QStringLiteral("SELECT /*PRG# 1688*/ "))) << sql.left(40).toStdString();
        EXPECT_EQ(sql.count(QStringLiteral("/*PRG")), 1);
    }
    EXPECT_TRUE(impressao::SqlItensImpressao(*outro).startsWith(QStringLiteral("SELECT /*PRG#7783*/ ")));
}

// Every form's statements carry the screen tag of its own program, or none where that program
// has none: the company read, the header, the titles, the items and the mark.
TEST(CargaLeiaute, CadaFormularioMarcaSuasConsultasComATagDoSeuPrograma)
{
    // The tag expected in each of a layout's five statements; an empty text means that the
    // statement must have none.
    struct Caso {
        const char* leiaute;
        const char* empresa;
        const char* cabecalho;
        const char* titulos;
        const char* itens;
        const char* marca;
    };
    const char* v = "/*PRG#7783*/";
    const char* c = "/*PRG #7955*/";
    const char* t = "/*PRG#7921*/";
    const char* cl = "/*PRG #7653*/";
    const Caso casos[] = {
        {"velmora", "", v, "", v, v},
        {"velmora_ibiuna", "", v, "", v, v},
        {"velmora_itajai", "", t, t, t, t},
        {"velmora_continuo", c, c, "", c, c},
        {"velmora_iguatemi", c, c, "", c, c},
        {"velmora_jiparana", c, c, "", c, c},
        {"hostavel_taviremo", c, c, "", c, c},
        {"dranquel", "", v, "", v, v},
        {"pelvatra", "", "/*PRG #8153*/", "", "/*PRG #8153*/", "/*PRG #8153*/"},
        {"tarunel_cp", "", "/*PRG #7591*/", "", "/*PRG #7591*/", "/*PRG #7591*/"},
        {"branquedo", "", "/*PRG#7873*/", "", v, "/*PRG#7873*/"},
        {"olsperi", "", "/*PRG#7873*/", "", v, "/*PRG#7873*/"},
        {"branquedo_empresa3", "", v, "", v, v},
        {"trelvinor", "", cl, "", cl, cl},
        {"castrevo", "", cl, "", cl, cl},
        {"trevisco", "", "", "", "", ""},
        {"fennaldo", "", "", "", "", ""},
        {"sorvelha", "", "/*PRG# 1688*/", "", "/*PRG# 1688*/", ""},
        {"sorvelha_ipi", "", "/*PRG# 1688*/", "", "/*PRG# 1688*/", ""},
    };
    // The tag is the optional second group, so a statement without one gives an empty capture,
    // which compares equal to the empty texts of the table. The optional blank before the #
    // accepts both ways in which the tags are written.
    const QRegularExpression tag(QStringLiteral("^(SELECT|UPDATE) (/\\*PRG ?#[^*]*\\*/)?"));
    auto tagDe = [&](const QString& sql) { return tag.match(sql).captured(2); };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.leiaute);
        const impressao::Leiaute* l = impressao::leiauteEmbutido(QLatin1String(caso.leiaute));
        ASSERT_TRUE(l);
        EXPECT_EQ(tagDe(impressao::SqlEmpresaImpressao(*l)), QLatin1String(caso.empresa));
        EXPECT_EQ(tagDe(impressao::SqlCabecalhoImpressao(*l)), QLatin1String(caso.cabecalho));
        EXPECT_EQ(tagDe(impressao::SqlTitulosImpressao(*l)), QLatin1String(caso.titulos));
        EXPECT_EQ(tagDe(impressao::SqlItensImpressao(*l)), QLatin1String(caso.itens));
        // Layouts numbered by the outgoing sequence are left out here: their numbering block is
        // checked further down. The second argument asks for the form of the statement used when
        // the number is stored with the mark, which is the case of the series numbering.
        if (l->numeracao != impressao::Numeracao::SequenciaSaida)
            EXPECT_EQ(tagDe(impressao::SqlMarcaImpressao(*l, l->numeracao == impressao::Numeracao::ProximaDaSerie)),
                      QLatin1String(caso.marca));
        // A tag put in twice would not show in the capture at the start of the statement, so the
        // tags are counted over the whole text.
        for (const QString& sql : {impressao::SqlEmpresaImpressao(*l), impressao::SqlCabecalhoImpressao(*l),
                                   impressao::SqlTitulosImpressao(*l), impressao::SqlItensImpressao(*l)})
            EXPECT_LE(sql.count(QStringLiteral("/*PRG")), 1) << sql.left(60).toStdString();
    }
    // The outgoing-invoice numbering of the two forms that number on the first print.
    const std::pair<const char*, const char*> numeracao[] = {
        {"sorvelha", "/*PRG# 1688*/"}, {"sorvelha_ipi", "/*PRG# 1688*/"}, {"fennaldo", ""}};
    // In the block the update is not at the start, so this pattern is not anchored and looks for
    // the table's name instead. The blank after the tag is optional because without a tag only the
    // one after UPDATE is left.
    const QRegularExpression tagNoBloco(QStringLiteral("UPDATE (/\\*PRG ?#[^*]*\\*/)? ?KORVA_MAT.NOTA_SAIDA_SEQUENCIA"));
    for (const auto& [leiaute, marca] : numeracao) {
        SCOPED_TRACE(leiaute);
        const impressao::Leiaute* l = impressao::leiauteEmbutido(QLatin1String(leiaute));
        ASSERT_TRUE(l);
        EXPECT_EQ(tagDe(impressao::SqlProximoNumeroSequencia(*l)), QLatin1String(marca));
        // Anchored at both ends: the lock must be this statement and nothing else. An exclusive
        // table lock in Oracle keeps other sessions from changing the table until the transaction
        // ends, so two prints cannot take the same next number.
        const QRegularExpression tagNaTrava(QStringLiteral("^LOCK TABLE (/\\*PRG ?#[^*]*\\*/)? ?KORVA_MAT.NOTA_SAIDA_SEQUENCIA IN EXCLUSIVE MODE$"));
        const QString trava = impressao::SqlTravaSequencia(*l);
        // The match is asserted before the capture is read. A failed match would also give an
        // empty capture, and Fennaldo, which expects no tag, would then pass with any statement.
        ASSERT_TRUE(tagNaTrava.match(trava).hasMatch()) << trava.toStdString();
        EXPECT_EQ(tagNaTrava.match(trava).captured(1), QLatin1String(marca));
        const QString bloco = impressao::SqlNumeraNotaPelaSequencia(*l);
        ASSERT_TRUE(tagNoBloco.match(bloco).hasMatch()) << bloco.toStdString();
        EXPECT_EQ(tagNoBloco.match(bloco).captured(1), QLatin1String(marca));
        EXPECT_LE(bloco.count(QStringLiteral("/*PRG")), 1);
    }
}
