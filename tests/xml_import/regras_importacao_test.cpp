// The rules of the XML import dialog's "Importa" without the dialog: the window of each
// layout version, the one document of a key in a folder, and the checks of a document about
// to become an invoice (its key, its recipient in production, its supplier) on the demo
// database.
#include "xml_import/RegrasImportacaoXml.h"

#include "tests/support/bizdb/BizDbFixture.h"

#include "platform/db/Connection.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using platform::ui::MsgKind;
using xml_import::FocoImportacao;
using xml_import::GeracaoJanela;
using xml_import::RecusaImportacao;

// ---- the window of a layout version

struct CasoVersao {
    // Selects which version table applies: "2.00" means the first window with false here and the
    // second with true.
    bool cte;
    const char* versao;
    std::optional<GeracaoJanela> janela;   // none: refused
    // Only the start of the refusal message is compared. This field, tipo and foco are read for
    // refused rows alone; in accepted rows they are filler.
    const char* inicioRecusa;
    MsgKind tipo;
    FocoImportacao foco;
};

class VersaoDoDocumento : public ::testing::TestWithParam<CasoVersao> {};

// Each row runs as its own test. A row with a window expects no refusal and the window written to
// g, then returns early; a row without one goes on to check the refusal's message, type and focus.
TEST_P(VersaoDoDocumento, EscolheAJanelaOuRecusa)
{
    const CasoVersao& c = GetParam();
    GeracaoJanela g = GeracaoJanela::V1;
    const std::optional<RecusaImportacao> r = xml_import::geracaoDoDocumento(c.cte, QString::fromLatin1(c.versao), g);
    if (c.janela) {
        // The streamed message is evaluated only when the expectation fails, which is exactly when
        // r holds a value to dereference.
        EXPECT_FALSE(r.has_value()) << r->mensagem.toStdString();
        EXPECT_EQ(g, *c.janela);
        return;
    }
    ASSERT_TRUE(r.has_value());
    // The expected prefixes contain accented letters, so they are decoded as UTF-8, while the
    // plain ASCII version strings above can go through Latin-1.
    EXPECT_TRUE(r->mensagem.startsWith(QString::fromUtf8(c.inicioRecusa))) << r->mensagem.toStdString();
    EXPECT_EQ(r->tipo, c.tipo);
    EXPECT_EQ(r->foco, c.foco);
}

// The same version can lead to different windows by document kind, so a new layout needs a row for
// each kind it affects. An unknown version is refused for an NF-e ("1.10"), whereas for a CT-e
// only the empty one is.
INSTANTIATE_TEST_SUITE_P(
    Importacao, VersaoDoDocumento,
    ::testing::Values(CasoVersao{false, "2.00", GeracaoJanela::V1, "", MsgKind::Warning, FocoImportacao::Nenhum},
                      CasoVersao{false, "3.10", GeracaoJanela::V2, "", MsgKind::Warning, FocoImportacao::Nenhum},
                      CasoVersao{false, "4.00", GeracaoJanela::V3, "", MsgKind::Warning, FocoImportacao::Nenhum},
                      CasoVersao{false, "1.10", std::nullopt, "Versão de XML não suportada!", MsgKind::Warning,
                                 FocoImportacao::Nenhum},
                      CasoVersao{false, "", std::nullopt, "Versão de XML não suportada!", MsgKind::Warning, FocoImportacao::Nenhum},
                      CasoVersao{true, "1.04", GeracaoJanela::V1, "", MsgKind::Warning, FocoImportacao::Nenhum},
                      CasoVersao{true, "2.00", GeracaoJanela::V2, "", MsgKind::Warning, FocoImportacao::Nenhum},
                      CasoVersao{true, "3.00", GeracaoJanela::V3, "", MsgKind::Warning, FocoImportacao::Nenhum},
                      CasoVersao{true, "4.00", GeracaoJanela::V3, "", MsgKind::Warning, FocoImportacao::Nenhum},
                      // Any other CT-e layout goes to the second window.
                      CasoVersao{true, "3.50", GeracaoJanela::V2, "", MsgKind::Warning, FocoImportacao::Nenhum},
                      CasoVersao{true, "", std::nullopt, "O documento não é um CT-e processado", MsgKind::Error,
                                 FocoImportacao::Entrada}));

// ---- the document of a key in a folder

const QString Chave = QStringLiteral("50261233444555000172570010000041151100393859");

// GoogleTest builds a new fixture object for each test, so every test starts with an empty folder,
// which QTemporaryDir deletes at the end.
class ArquivoDaPasta : public ::testing::Test {
protected:
    QTemporaryDir pasta;
    // Returns void because ASSERT_TRUE needs it; a failed open leaves this helper only, not the
    // calling test. The file is closed when f goes out of scope, so the contents are on disk
    // before a search starts.
    void escreve(const QString& nome, const QByteArray& conteudo)
    {
        QFile f(QDir(pasta.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // Puts id in the document's own Id attribute and outra in a reference to another document, so
    // a test can place a key in either spot. Without outra the reference element is empty.
    QByteArray cte(const QString& id, const QString& outra = {}) const
    {
        return QStringLiteral("<cteProc versao=\"3.00\"><CTe><infCte Id=\"%1\"><infDoc><chave>%2</chave></infDoc></infCte></CTe></cteProc>")
            .arg(id, outra)
            .toUtf8();
    }
    // Searches the test's folder and passes the found name back through arquivo. The defaults are
    // a valid key and a non-blank backup path, so a test overrides only the input it is about.
    std::optional<RecusaImportacao> procura(QString& arquivo, const QString& chave = Chave, const QString& backup = QStringLiteral("/tmp/b"))
    {
        return xml_import::arquivoDaPasta(pasta.path(), backup, chave, arquivo);
    }
};

TEST_F(ArquivoDaPasta, PeloNomeQueContemAChaveOcultoTambem)
{
    escreve(QStringLiteral("outro.xml"), cte(QStringLiteral("CTe") + Chave));   // the name wins over the contents
    // The leading dot makes the file hidden on Unix, and QDir listings skip such files unless
    // asked for them. Its Id does not match the key, so only the name can select it.
    escreve(QStringLiteral(".CTe") + Chave + QStringLiteral(".xml"), cte(QStringLiteral("CTe1")));
    // Carries the key in both name and Id but is not an .xml file. If it were counted, there would
    // be two matches and the search would be refused.
    escreve(QStringLiteral("CTe") + Chave + QStringLiteral(".txt"), cte(QStringLiteral("CTe") + Chave));
    QString arquivo;
    const auto r = procura(arquivo);
    ASSERT_FALSE(r.has_value()) << r->mensagem.toStdString();
    EXPECT_EQ(arquivo, QStringLiteral(".CTe") + Chave + QStringLiteral(".xml"));
}

TEST_F(ArquivoDaPasta, SemNomeDaChavePeloIdDoProprioDocumentoNuncaPorUmaReferencia)
{
    // The Id differs from the searched key in the last digit only (0 instead of 9), and the
    // searched key appears as a reference. A plain text search of the contents would wrongly match
    // this file.
    escreve(QStringLiteral("a.xml"), cte(QStringLiteral("CTe50261233444555000172570010000041151100393850"), Chave));
    escreve(QStringLiteral("b.xml"), cte(QStringLiteral("CTe") + Chave));
    QString arquivo;
    const auto r = procura(arquivo);
    ASSERT_FALSE(r.has_value()) << r->mensagem.toStdString();
    EXPECT_EQ(arquivo, QStringLiteral("b.xml"));

    // Leaves only the file that mentions the key as a reference. It is read, hence the count of 1
    // in the message, but is not accepted as the document.
    QFile::remove(QDir(pasta.path()).filePath(QStringLiteral("b.xml")));
    const auto nenhum = procura(arquivo);
    ASSERT_TRUE(nenhum.has_value());
    EXPECT_TRUE(nenhum->mensagem.startsWith(QStringLiteral("Arquivo xml não encontrado! Procurado em ")));
    EXPECT_TRUE(nenhum->mensagem.contains(QStringLiteral("(1 arquivo(s) .xml lido(s))"))) << nenhum->mensagem.toStdString();
    EXPECT_EQ(nenhum->foco, FocoImportacao::ChaveDaPasta);
}

TEST_F(ArquivoDaPasta, DoisArquivosDaChaveRecusadosComOsNomes)
{
    // Both names contain the key, so neither can be preferred. The prefixes 1- and 2- fix the
    // order in which the message has to list them.
    escreve(QStringLiteral("1-") + Chave + QStringLiteral(".xml"), cte(QStringLiteral("CTe") + Chave));
    escreve(QStringLiteral("2-") + Chave + QStringLiteral(".xml"), cte(QStringLiteral("CTe") + Chave));
    QString arquivo;
    const auto r = procura(arquivo);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->mensagem, QStringLiteral("Mais de um arquivo contém a chave ") + Chave + QStringLiteral(" em ") + pasta.path()
                               + QStringLiteral(":\r\n1-") + Chave + QStringLiteral(".xml\r\n2-") + Chave
                               + QStringLiteral(".xml\r\nDeixe na pasta apenas o arquivo a importar."));
    EXPECT_EQ(r->foco, FocoImportacao::ChaveDaPasta);
    // An ambiguous search must not hand back either candidate.
    EXPECT_TRUE(arquivo.isEmpty());
}

TEST_F(ArquivoDaPasta, BackupEChaveDigitadosAntesDeProcurar)
{
    // A matching file is present, so a refusal below can only come from the check of the typed
    // values, not from a search that found nothing.
    escreve(Chave + QStringLiteral(".xml"), cte(QStringLiteral("CTe") + Chave));
    struct Caso {
        QString backup, chave, mensagem;
        FocoImportacao foco;
    };
    // Each row spoils one value. Blanks alone count as missing, and a key must have its exact
    // length: 43 characters are refused, and so is the full key with a trailing space, which is
    // not trimmed.
    for (const Caso& c : {Caso{QStringLiteral("  "), Chave, QStringLiteral("É necessário informar o caminho de backup dos arquivos! Por favor Verifique!"),
                               FocoImportacao::Backup},
                          Caso{QStringLiteral("/tmp/b"), QStringLiteral(" "), QStringLiteral("É necessário informar a chave a ser localizada! Por favor Verifique!"),
                               FocoImportacao::ChaveDaPasta},
                          Caso{QStringLiteral("/tmp/b"), Chave.left(43), QStringLiteral("Informe uma chave válida! Por favor Verifique!"),
                               FocoImportacao::ChaveDaPasta},
                          Caso{QStringLiteral("/tmp/b"), Chave + QStringLiteral(" "), QStringLiteral("Informe uma chave válida! Por favor Verifique!"),
                               FocoImportacao::ChaveDaPasta}}) {
        QString arquivo;
        const auto r = procura(arquivo, c.chave, c.backup);
        ASSERT_TRUE(r.has_value()) << c.chave.toStdString();
        EXPECT_EQ(r->mensagem, c.mensagem);
        EXPECT_EQ(r->foco, c.foco);
        EXPECT_EQ(r->tipo, MsgKind::Warning);
    }
}

// ---- the checks of a new invoice

class DocumentoNovo : public korva::test::BizDbTest {
protected:
    // An NF-e of the demo supplier 101 (whose CNPJ supplier 106 shares) addressed to company 1.
    xml_import::DocumentoNovo nfe() const
    {
        // The qualified name is needed because the fixture has the same name and would be found
        // first. The values form a document that passes the checks, so each test changes only the
        // field it is about.
        xml_import::DocumentoNovo d;
        d.empresa = 1;
        d.chave = QStringLiteral("50261211222333000181550010000099991100000001");
        d.producao = true;
        d.cnpjDestinatario = QStringLiteral("12345678000195");
        d.cnpjEmitente = QStringLiteral("11222333000181");
        return d;
    }
};

TEST_F(DocumentoNovo, ChaveJaImportadaNaEmpresaRecusadaComNumeroEData)
{
    // Key and date are read from the demo invoice itself, so the expected message follows the data
    // instead of repeating its values here.
    const QString chave = conn()
                              .scalar(QStringLiteral("SELECT chave_acesso_nfe FROM korva_mat.nota_entrada"
                                                     " WHERE codigo_empresa = 1 AND nota_entrada = 4100"))
                              .toString();
    const QDate entrada = conn()
                              .scalar(QStringLiteral("SELECT data_entrada FROM korva_mat.nota_entrada"
                                                     " WHERE codigo_empresa = 1 AND nota_entrada = 4100"))
                              .toDate();
    // Stops the test if the invoice is missing or has no full key, since the duplicate check would
    // then have nothing to find.
    ASSERT_EQ(chave.size(), 44);
    for (const bool cte : {false, true}) {
        auto d = nfe();
        d.chave = chave;
        d.cte = cte;
        // No supplier has been looked up yet, so -1 must survive the call: the duplicate key is
        // refused before the supplier is written.
        double fornecedor = -1;
        const auto r = xml_import::confereDocumentoNovo(d, fornecedor);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(r->mensagem, QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema\r\r"
                                              "Documento: 4100\rData de Entrada: ")
                                   + entrada.toString(QStringLiteral("dd/MM/yyyy")));
        EXPECT_EQ(r->tipo, MsgKind::Error);
        EXPECT_EQ(r->foco, FocoImportacao::Entrada);
        EXPECT_EQ(fornecedor, -1);
    }
    // The key of another company's invoice is no refusal.
    auto outra = nfe();
    outra.empresa = 2;
    outra.chave = chave;
    // Outside production the recipient is not compared, so the company 1 recipient set by nfe()
    // cannot cause a refusal here and only the key check is exercised.
    outra.producao = false;
    double fornecedor = 0;
    EXPECT_FALSE(xml_import::confereDocumentoNovo(outra, fornecedor).has_value());
}

TEST_F(DocumentoNovo, DestinatarioConferidoPelosDigitosSoEmProducao)
{
    struct Caso {
        QString destinatario;
        bool producao, recusada;
    };
    // Punctuation is ignored in the comparison, so both spellings of the CNPJ pass. In production
    // another CNPJ or a missing one is refused; outside it, the same wrong CNPJ goes through.
    for (const Caso& c : {Caso{QStringLiteral("12345678000195"), true, false}, Caso{QStringLiteral("12.345.678/0001-95"), true, false},
                          Caso{QStringLiteral("98765432000198"), true, true}, Caso{QString(), true, true},
                          Caso{QStringLiteral("98765432000198"), false, false}}) {
        auto d = nfe();
        d.cnpjDestinatario = c.destinatario;
        d.producao = c.producao;
        double fornecedor = 0;
        const auto r = xml_import::confereDocumentoNovo(d, fornecedor);
        ASSERT_EQ(r.has_value(), c.recusada) << c.destinatario.toStdString() << " " << c.producao;
        if (r) {
            EXPECT_EQ(r->mensagem, QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada."));
            EXPECT_EQ(r->tipo, MsgKind::Error);
            EXPECT_EQ(r->titulo, QStringLiteral("Erro"));
            // A refused recipient leaves the supplier untouched, while an accepted document goes
            // on to the lookup and gets 101.
            EXPECT_EQ(fornecedor, 0);
        } else {
            EXPECT_EQ(fornecedor, 101);
        }
    }
}

TEST_F(DocumentoNovo, FornecedorDoEmitentePrimeiroPorCodigoOuRecusado)
{
    double fornecedor = 0;
    EXPECT_FALSE(xml_import::confereDocumentoNovo(nfe(), fornecedor).has_value());
    EXPECT_EQ(fornecedor, 101);   // 106 has the same CNPJ

    auto d = nfe();
    d.cnpjEmitente = QStringLiteral("99888777000166");
    // Clears the 101 left by the first call, so the check for 0 below shows that an unknown issuer
    // writes nothing.
    fornecedor = 0;
    const auto r = xml_import::confereDocumentoNovo(d, fornecedor);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->mensagem, QStringLiteral("Fornecedor não cadastrado"));
    EXPECT_EQ(r->tipo, MsgKind::Information);
    EXPECT_EQ(r->titulo, QStringLiteral("Importação XML"));
    EXPECT_EQ(fornecedor, 0);

    // A CT-e's issuer and recipient are not checked here, and its supplier is left as it was.
    d.cte = true;
    // With producao still true, this recipient would be refused for an NF-e, and the issuer is
    // still the unregistered one. Passing therefore shows that both checks are skipped for a CT-e.
    d.cnpjDestinatario = QStringLiteral("98765432000198");
    // A value that is neither the 0 used before nor a supplier found above, so any write to it
    // would show.
    fornecedor = 7;
    EXPECT_FALSE(xml_import::confereDocumentoNovo(d, fornecedor).has_value());
    EXPECT_EQ(fornecedor, 7);
}

} // namespace
