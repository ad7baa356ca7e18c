#include "xml_import/ImportacaoXmlAutomatica.h"

#include "xml_import/ArquivoDocumento.h"
#include "xml_import/U_Dados_XML_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/mde/ImportacaoXMLLista.h"
#include "xml_import/mde/VerificacaoDocumentoFiscal.h"

#include "edoc/ManagerAPIWeb.h"
#include "incoming_invoice/EditorNotaEntrada.h"
#include "incoming_invoice/ModosImportacao.h"
#include "incoming_invoice/U_Nota_Entrada_Novo.h"
#include "fiscal_documents/identificacao/IdentificacaoDocumento.h"
#include "shell/C_DetailGrid2.h"
#include "shell/Rotinas.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <pugixml.hpp>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

using namespace platform;

namespace xml_import {

namespace {

// Every widget built posts itself a polish request, which a process without an event loop
// never reads, and each widget's destruction searches the thread's whole queue for its own:
// before the import's windows go, the requests are dropped in one pass and posted again for
// the widgets outside those windows that were not polished yet.
class SaidaDasJanelas {
public:
    explicit SaidaDasJanelas(bool ativa) : m_ativa(ativa) {}
    SaidaDasJanelas(const SaidaDasJanelas&) = delete;
    SaidaDasJanelas& operator=(const SaidaDasJanelas&) = delete;
    void vaoSair(std::initializer_list<const QWidget*> janelas) { m_janelas.assign(janelas.begin(), janelas.end()); }
    ~SaidaDasJanelas()
    {
        if (!m_ativa || m_janelas.empty())
            return;
        std::vector<QWidget*> ficam;
        for (QWidget* w : QApplication::allWidgets()) {
            if (w->testAttribute(Qt::WA_WState_Polished))
                continue;
            const QWidget* t = w;
            while (t && std::find(m_janelas.begin(), m_janelas.end(), t) == m_janelas.end())
                t = t->parentWidget();
            if (!t)
                ficam.push_back(w);
        }
        QCoreApplication::removePostedEvents(nullptr, QEvent::PolishRequest);
        for (QWidget* w : ficam)
            QCoreApplication::postEvent(w, new QEvent(QEvent::PolishRequest));
    }

private:
    const bool m_ativa;
    std::vector<const QWidget*> m_janelas;
};

// The first "<nfeProc" or "<cteProc" of the text, with blanks after the "<" and a prefix
// ("<nfe:nfeProc") allowed, followed by a blank or ">": the pattern
// <\s*(?:[A-Za-z_][\w.-]*:)?(nfeProc|cteProc)[\s>] searched by hand. A regular expression
// first checked the whole text's encoding, a tenth of a 500-item document's checks.
QString raiz(const QString& texto)
{
    const QChar* c = texto.constData();
    const qsizetype n = texto.size();
    const auto branco = [](QChar x) { return x == u' ' || (x.unicode() >= 0x09 && x.unicode() <= 0x0d); };
    const auto letra = [](QChar x) {
        return (x >= u'A' && x <= u'Z') || (x >= u'a' && x <= u'z') || x == u'_';
    };
    const auto daPalavra = [&letra](QChar x) { return letra(x) || (x >= u'0' && x <= u'9') || x == u'.' || x == u'-'; };
    // The name at j and what follows it.
    const auto nomeEm = [&](qsizetype j) -> QString {
        for (const QString& nome : {QStringLiteral("nfeProc"), QStringLiteral("cteProc")})
            if (j + nome.size() < n && QStringView(c + j, nome.size()) == nome
                && (branco(c[j + nome.size()]) || c[j + nome.size()] == u'>'))
                return nome;
        return QString();
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i] != u'<')
            continue;
        qsizetype j = i + 1;
        while (j < n && branco(c[j]))
            ++j;
        if (j < n && letra(c[j])) {
            qsizetype k = j + 1;
            while (k < n && daPalavra(c[k]))
                ++k;
            if (k < n && c[k] == u':')
                if (QString nome = nomeEm(k + 1); !nome.isEmpty())
                    return nome;
        }
        if (QString nome = nomeEm(j); !nome.isEmpty())
            return nome;
    }
    return QString();
}

} // namespace

QString TextoPelaCodificacao(const QByteArray& bytes, const QString& origem)
{
    // The declaration of the document's first line names its encoding; without one, XML is UTF-8.
    static const QRegularExpression declaracao(QStringLiteral("^\\s*<\\?xml[^>]*encoding\\s*=\\s*[\"']([A-Za-z0-9._-]+)[\"']"));
    const QString inicio = QString::fromLatin1(bytes.left(200));
    const QString codificacao = declaracao.match(inicio).captured(1).toUpper();
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE,
                             QStringConverter::Flag::ConvertInitialBom);
        QString t = utf16.decode(bytes);
        if (utf16.hasError())
            throw db::Error(QStringLiteral("O arquivo %1 não está em UTF-16 válido.").arg(origem));
        return t;
    }
    if (codificacao == QStringLiteral("ISO-8859-1") || codificacao == QStringLiteral("LATIN1")
        || codificacao == QStringLiteral("ISO8859-1") || codificacao == QStringLiteral("WINDOWS-1252"))
        return QString::fromLatin1(bytes);
    if (!codificacao.isEmpty() && codificacao != QStringLiteral("UTF-8") && codificacao != QStringLiteral("UTF8"))
        throw db::Error(QStringLiteral("O arquivo %1 declara a codificação %2, que a importação não lê (UTF-8 ou ISO-8859-1).")
                            .arg(origem, codificacao));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString t = utf8.decode(bytes);
    if (utf8.hasError())
        throw db::Error(QStringLiteral("O arquivo %1 não está em UTF-8 válido, a codificação que declara: um documento "
                                       "autorizado pela SEFAZ nunca tem bytes inválidos.")
                            .arg(origem));
    return t;
}

void RegistraJanelasMapeamento()
{
    RegistraDialogoImportacao();
    RegistraMapeamento([](GeracaoMapeamento g, TF_Nota_Entrada_Novo& lista) -> std::unique_ptr<JanelaMapeamento> {
        switch (g) {
        case GeracaoMapeamento::V1:
            return std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos>(&lista);
        case GeracaoMapeamento::V2:
            return std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo>(&lista);
        case GeracaoMapeamento::V3:
            return std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(&lista);
        }
        return nullptr;
    });
}

double CategoriaDoFornecedor(double empresa, double fornecedor)
{
    db::Query q(QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                               " WHERE CODIGO_EMPRESA = :EMPRESA AND CODIGO_FORNECEDOR = :FORNECEDOR AND IMPORTADA = 1"
                               " AND SEQUENCIAL_CATEGORIA_ENTRADA IS NOT NULL ORDER BY SEQUENCIAL_NOTA_ENTRADA DESC"));
    q.paramByName(QStringLiteral("EMPRESA")).setAsFloat(empresa);
    q.paramByName(QStringLiteral("FORNECEDOR")).setAsFloat(fornecedor);
    q.open();
    return q.isEmpty() ? 0 : q.field(0).asFloat();
}

QString TextoDoDocumento(const QString& arquivoOuChave)
{
    // A name on disk (a dangling link too) is read as a file, with the limits of a document.
    const QFileInfo arquivo(arquivoOuChave);
    if (arquivo.exists() || arquivo.isSymLink())
        return TextoPelaCodificacao(LeArquivoDocumento(arquivoOuChave), arquivoOuChave);
    static const QRegularExpression chave(QStringLiteral("^\\d{44}$"));
    if (!chave.match(arquivoOuChave).hasMatch())
        throw db::Error(QStringLiteral("Arquivo %1 não encontrado.").arg(arquivoOuChave));
    db::Query q(QStringLiteral("SELECT ARQUIVO_XML FROM KORVA_FIS.MDE_XMLNFE WHERE ID_MDE_XMLNFE ="
                               " (SELECT MAX(ID_MDE_XMLNFE) FROM KORVA_FIS.MDE_XMLNFE WHERE CHAVE = :CHAVE)"));
    q.paramByName(QStringLiteral("CHAVE")).setAsString(arquivoOuChave);
    q.open();
    if (q.isEmpty())
        throw db::Error(QStringLiteral("Chave de Acesso: %1 não encontrada!").arg(arquivoOuChave));
    return q.field(0).asString();
}

namespace {

// What the checks before any window decide of a document: its kind and layout, the window
// of that layout, the company's settings with the manager.
struct DocumentoVerificado {
    QString especie, versao;
    bool primeira = false, segunda = false;
    edoc::ParametrosManager parametros;
};

// The checks that need no window, on the text parsed once (whether it is XML, the refusals,
// the addressee), each of which read it on its own before: four parses of a 500-item
// document cost about as much as writing a tenth of its items. The window reads it again
// through its own reader. The refusal's text, empty when the document passes.
QString verificaDocumento(const QString& texto, double empresa, DocumentoVerificado& doc)
{
    pugi::xml_document lido;
    {
        const QByteArray utf8 = texto.toUtf8();
        if (!lido.load_buffer(utf8.constData(), size_t(utf8.size())) || !lido.document_element())
            return QStringLiteral("O documento não é um arquivo XML!");
    }
    const QString tag = raiz(texto);
    if (tag.isEmpty())
        return QStringLiteral("O documento não é uma NF-e nem um CT-e processado (nfeProc ou cteProc).");
    doc.especie = tag == QStringLiteral("nfeProc") ? QStringLiteral("NFE") : QStringLiteral("CTE");
    try {
        doc.versao = VersaoDocumento(texto, doc.especie);
    } catch (...) {
        return QStringLiteral("Erro ao importar XML: ") + ui::exceptionMessage(std::current_exception());
    }
    const QString& especie = doc.especie;
    const QString& versao = doc.versao;
    // The layout chooses the window: NF-e 2.00 and CT-e 1.04 the first, NF-e 3.10 and CT-e
    // 2.00 the second, the current ones the third.
    doc.primeira = TF_Nota_Entrada_DE_PARA_Produtos::LeLayout(especie, versao);
    doc.segunda = !doc.primeira
                  && (especie == QStringLiteral("NFE") ? versao == QStringLiteral("3.10") : versao == QStringLiteral("2.00"));
    const bool terceira = !doc.primeira && !doc.segunda;
    if (terceira && especie == QStringLiteral("NFE") && versao != QStringLiteral("4.00"))
        return QStringLiteral("Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00 do layout da NFe!");
    if (terceira && especie == QStringLiteral("CTE") && versao != QStringLiteral("3.00") && versao != QStringLiteral("4.00"))
        return MensagemVersaoCTe();
    if (QString r = RecusaDocumentoFiscal(lido, especie, empresa); !r.isEmpty())
        return r;
    doc.parametros = edoc::LeParametrosManager(empresa);
    if (!DestinatariosDocumento(lido, especie).contains(doc.parametros.cnpj))
        return QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada.");
    return {};
}

// Nothing is shown and nothing waits for a user the import does not have, for as long as
// this lives: a message box becomes a line of the result; a window asked for modally is
// answered "Cancelar" and said; an error a window's handler meets (the error window on
// screen) stops the import, before its commit, with its text.
class ImportacaoSemUsuario {
public:
    ImportacaoSemUsuario()
        : m_erros([this](std::exception_ptr e) { m_falhas << ui::exceptionMessage(e); })
    {
        m_caixas.setAutoAnswerOk(true);
    }
    ImportacaoSemUsuario(const ImportacaoSemUsuario&) = delete;
    ImportacaoSemUsuario& operator=(const ImportacaoSemUsuario&) = delete;

    // The errors the windows' handlers met and the modal windows answered "Cancelar", one a
    // line; empty when none.
    QString falhas() const
    {
        QStringList linhas = m_falhas;
        for (const QString& nome : m_modais.shown())
            linhas << QStringLiteral("Janela sem resposta na importação sem janela, tomada como \"Cancelar\": ") + nome;
        return linhas.join(u'\n');
    }
    // A question has nobody to answer it: it is taken as "Não" (or "Cancelar"), which may be
    // what stopped the import, so it is said with the warnings.
    void caixasMostradas(QStringList& erros) const
    {
        for (const ui::DialogCall& c : m_caixas.calls()) {
            if (c.dialog != ui::DialogKind::Message)
                continue;
            if (c.buttons != ui::Buttons::Ok && c.answer != ui::toString(ui::ModalResult::Yes)
                && c.answer != ui::toString(ui::ModalResult::Ok))
                erros << QStringLiteral("Pergunta sem resposta na importação sem janela, tomada como \"Não\": ") + c.text;
            else if (c.kind == ui::MsgKind::Error || c.kind == ui::MsgKind::Warning)
                erros << c.text;
        }
    }

private:
    ui::ScriptedDialogs m_caixas;
    ui::ScriptedModalRunner m_modais;
    QStringList m_falhas;
    const ui::ScopedExceptionHandler m_erros;
};

std::unique_ptr<NucleoDePara> janelaDoLeiaute(const DocumentoVerificado& doc)
{
    if (doc.primeira)
        return std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos>(F_Nota_Entrada_Novo);
    if (doc.segunda)
        return std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo>(F_Nota_Entrada_Novo);
    return std::make_unique<TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo>(F_Nota_Entrada_Novo);
}

// The checks on the document the window loaded: a key no invoice of the company has, a
// manifestation that lets an entry be made, a registered issuer, an entry category (the
// supplier's last when none is given). The refusal's text, empty when the document passes.
QString verificaDocumentoCarregado(NucleoDePara& w, double empresa, double& categoria)
{
    {
        db::Query existe(QStringLiteral("SELECT NOTA_ENTRADA, DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                                        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CHAVE_ACESSO_NFE = :CHAVE_ACESSO"));
        existe.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(empresa);
        existe.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(w.nChaveAcesso);
        existe.open();
        if (!existe.isEmpty())
            return QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema - Documento: ")
                   + existe.field(0).asString() + QStringLiteral(" - Data de Entrada: ") + existe.field(1).asString()
                   + QStringLiteral(" - Chave de Acesso: ") + w.nChaveAcesso;
    }
    // A document the company disowned, or said was not carried out or disputed, makes no
    // invoice, as "Gerar Nota Entrada" of the list refuses it.
    if (QStringList{QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("DO"), QStringLiteral("OR"), QStringLiteral("X")}
            .contains(db::mainConnection()
                          .scalar(QStringLiteral("SELECT TIPO_EVENTO FROM KORVA_NFE.HISTORICO_MANIFESTO WHERE ID_HISTORICO_MANIFESTO ="
                                                 " (SELECT MAX(ID_HISTORICO_MANIFESTO) FROM KORVA_NFE.HISTORICO_MANIFESTO"
                                                 " WHERE CHAVE_ACESSO = :1)"),
                                  {w.nChaveAcesso})
                          .toString()))
        return QStringLiteral("Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da "
                              "Operação\", \"Operação não realizada\" ou \"Desacordo(CTe)\"! Chave de acesso: ")
               + w.nChaveAcesso;
    db::Query fornecedor(QStringLiteral("SELECT MIN(F.CODIGO_FORNECEDOR) CODIGO_FORNECEDOR FROM KORVA_MAT.FORNECEDOR F"
                                        " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE E.CPF_CNPJ = :CNPJ"));
    fornecedor.paramByName(QStringLiteral("CNPJ")).setAsString(w.CNPJEmitente());
    fornecedor.open();
    if (fornecedor.field(0).isNull())
        return QStringLiteral("Fornecedor não cadastrado! Chave de Acesso: ") + w.nChaveAcesso;
    w.codigo_fornecedor = fornecedor.field(0).asFloat();
    if (categoria <= 0)
        categoria = CategoriaDoFornecedor(empresa, w.codigo_fornecedor);
    if (categoria <= 0)
        return QStringLiteral("Nenhuma nota importada deste fornecedor indica a categoria de entrada: importe o primeiro "
                              "documento dele pela janela de importação. Chave de Acesso: ")
               + w.nChaveAcesso;
    return {};
}

// How far the import went into its unit of work before it stopped.
struct EtapaGravacao {
    bool naUnidade = false, confirmando = false;
};

// The load, the mapping and the save of the document in the window, the save and the
// editor's close as one unit of work: whatever stops the import (a kill, a lost connection,
// a refused close), the document ends absent, or saved and closed; an absent one is imported
// again as any other. A failure goes into r.erros; false when the loaded document was
// refused (its line alone in r.erros), before anything was mapped.
bool carregaMapeiaGrava(NucleoDePara& w, const QString& texto, double empresa, double categoria, const DocumentoVerificado& doc,
                        const ImportacaoSemUsuario& semUsuario, QElapsedTimer& relogio, ResultadoImportacaoXml& r,
                        EtapaGravacao& etapa)
{
    try {
        w.CodigoEmpresa = empresa;
        w.UfEmpresa = doc.parametros.uf;
        w.nEspecie = doc.especie;
        w.CarregaXML(texto.toUtf8());
        w.ExecutaWS(doc.especie);
        w.nChaveAcesso = SomenteNumeros(w.ChaveDoDocumento());
        if (const QString recusa = verificaDocumentoCarregado(w, empresa, categoria); !recusa.isEmpty()) {
            r.erros << recusa;
            return false;
        }
        // Shown first, then the entry date, as the window "Importar XML" opens is shown to the
        // user who types the date: the second window decides at the show, on an empty date,
        // that the entry-tax rules do not apply, on either road.
        w.FormShow();
        w.DefineDataEntrada(QDate::currentDate());
        r.msCarga = double(relogio.nsecsElapsed()) / 1e6;
        relogio.restart();
        w.DefineCategoria(QString::number(qlonglong(categoria)));
        r.msMapeamento = double(relogio.nsecsElapsed()) / 1e6;
        relogio.restart();
        db::UnitOfWork unidade(db::mainConnection());
        etapa.naUnidade = true;
        w.B_GravaClick();
        if (const QString f = semUsuario.falhas(); !f.isEmpty())
            throw db::Error(f);
        r.msFechamento = w.MsEntrega();
        if (ImportadoComInconsistencias())
            throw db::Error(QStringLiteral("Documento ") + w.NumeroNota()
                            + QStringLiteral(" não importado: o fechamento da nota não terminou")
                            + (w.MotivoInconsistencia().isEmpty() ? QString() : QStringLiteral(" (") + w.MotivoInconsistencia() + u')'));
        // What is still queued for the server goes first: a failure there is before the
        // commit, so nothing of the document was written.
        db::mainConnection().sendQueuedWrites();
        etapa.confirmando = true;
        unidade.commit();
        r.msGravacao = double(relogio.nsecsElapsed()) / 1e6 - r.msFechamento;
    } catch (const db::Abort&) {
        semUsuario.caixasMostradas(r.erros);
        if (r.erros.isEmpty())
            r.erros << QStringLiteral("Importação interrompida.");
    } catch (...) {
        r.erros << ui::exceptionMessage(std::current_exception());
        semUsuario.caixasMostradas(r.erros);
    }
    return true;
}

// The invoice as the import left it: its situation, or none when it was rolled back; an
// invoice the editor's close left with inconsistencies is said.
void concluiResultado(NucleoDePara& w, const ImportacaoSemUsuario& semUsuario, ResultadoImportacaoXml& r)
{
    r.sequencial = w.SequencialNota();
    if (r.sequencial > 0) {
        db::Query s(QStringLiteral("SELECT SITUACAO FROM KORVA_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :S"));
        s.paramByName(QStringLiteral("S")).setAsFloat(r.sequencial);
        s.open();
        r.situacao = s.isEmpty() ? QString() : s.field(0).asString();
        if (s.isEmpty())
            r.sequencial = 0;   // rolled back
    }
    if (r.erros.isEmpty() && ImportadoComInconsistencias()) {
        r.erros << QStringLiteral("Documento ") + r.numero + QStringLiteral(" - Importado com inconsistências! ")
                       + w.MotivoInconsistencia();
        semUsuario.caixasMostradas(r.erros);   // what the editor's close said before it refused
    }
}

} // namespace

ResultadoImportacaoXml ImportaDocumento(const QString& texto, double empresa, double categoria)
{
    ResultadoImportacaoXml r;
    // The registers the import reads and never writes, read again by the window's and the
    // editor's checks at each save of the header: each read once per document on a server.
    db::Connection::KnownReads cadastros(db::mainConnection(),
        {QStringLiteral("korva.config_korva"), QStringLiteral("korva_fis.empresa"), QStringLiteral("korva_mat.fornecedor"),
         QStringLiteral("korva_ven.entidade"), QStringLiteral("korva_mat.categoria_nota_entrada"),
         QStringLiteral("korva_fis.modelo_documento_efd"), QStringLiteral("korva_mat.estado"),
         QStringLiteral("korva_mat.integracao_recurso"), QStringLiteral("korva_mat.integracao_api"),
         QStringLiteral("korva_fis.situacao_tributaria_ipi"), QStringLiteral("korva_mat.nota_entrada_parametros")});
    DocumentoVerificado doc;
    if (const QString recusa = verificaDocumento(texto, empresa, doc); !recusa.isEmpty()) {
        r.erros << recusa;
        return r;
    }

    // From the editor's creation on.
    const ImportacaoSemUsuario semUsuario;
    // Without a list window open, the invoice goes to the list's query and editor alone (no
    // window is built for them) for the third window's close. The first window hands its
    // invoice to no editor; the second one's only puts it before the user, whom an import
    // without a list window does not have.
    std::optional<nota_entrada::NotaSemLista> semLista;
    if (!F_Nota_Entrada_Novo && !doc.primeira && !doc.segunda) {
        RegistraFechamentoNota();
        semLista.emplace();
    }
    // The editor is built before anything is mapped or written, as a list built with its
    // editor had it (a list opened for a user builds it later).
    if (DestinoNotaImportada* destino = nota_entrada::DestinoDaImportacao())
        destino->EditorNotas();
    if (const QString f = semUsuario.falhas(); !f.isEmpty()) {
        r.erros << f;
        return r;
    }

    QElapsedTimer relogio;
    relogio.start();
    std::unique_ptr<NucleoDePara> janela = janelaDoLeiaute(doc);
    // Declared after the windows: it runs before they are destroyed.
    SaidaDasJanelas saida(semLista.has_value());
    if (semLista)
        saida.vaoSair({janela.get(), nota_entrada::JanelaDoEditor(semLista->EditorNotas())});
    NucleoDePara& w = *janela;
    w.setModoAutomatico(true);
    EtapaGravacao etapa;
    if (!carregaMapeiaGrava(w, texto, empresa, categoria, doc, semUsuario, relogio, r, etapa))
        return r;
    r.numero = w.NumeroNota();
    if (etapa.naUnidade && !r.erros.isEmpty()) {
        // Rolled back (or, at a commit the server never answered, not known): nothing is
        // read again on a connection that may be gone.
        r.erros << (etapa.confirmando ? QStringLiteral("Importe o documento de novo: se ele foi gravado, a importação dirá que já existe.")
                                      : QStringLiteral("Nada deste documento foi gravado; corrija a causa, se houver, e importe-o de novo."));
        return r;
    }
    concluiResultado(w, semUsuario, r);
    return r;
}

} // namespace xml_import
