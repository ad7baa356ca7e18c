/*
 * Decides whether and how a document may be imported: the mapping window for its layout version,
 * the one file of a folder that belongs to a key, and whether the document may become a new
 * invoice. Each function returns nullopt to let the import go on, or a refusal carrying the
 * message and the field to focus. Results go out through reference parameters, so the caller must
 * look at the returned refusal before using them. Nothing is kept between calls; the inputs are
 * the arguments, the folder and the database.
 */
#include "xml_import/RegrasImportacaoXml.h"

#include "xml_import/ArquivoDocumento.h"

#include "shell/Rotinas.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

using namespace platform;

namespace xml_import {

namespace {

const QString CR = QStringLiteral("\r");

RecusaImportacao recusa(const QString& mensagem, FocoImportacao foco = FocoImportacao::Nenhum,
                        ui::MsgKind tipo = ui::MsgKind::Warning, const QString& titulo = {})
{
    // The braces fill the struct by position (tipo, mensagem, titulo, foco), which is not the
    // order of the parameters above.
    return RecusaImportacao{tipo, mensagem, titulo, foco};
}

bool chaveDeAcesso(const QString& s)
{
    static const QRegularExpression re(QStringLiteral("^\\d{44}$"));
    return re.match(s).hasMatch();
}

} // namespace

std::optional<RecusaImportacao> geracaoDoDocumento(bool cte, const QString& versao, GeracaoJanela& geracao)
{
    // V3 is the preset for NF-e 4.00 and for CT-e 3.00 and 4.00, which therefore have no branch of
    // their own. A refusal leaves it standing too, so the value means nothing then.
    geracao = GeracaoJanela::V3;
    if (!cte) {
        // The version is compared as text: "4.00" is accepted, "4.0" is refused. An NF-e text with
        // no version at all also ends in the unsupported layout message.
        if (versao == QStringLiteral("2.00"))
            geracao = GeracaoJanela::V1;
        else if (versao == QStringLiteral("3.10"))
            geracao = GeracaoJanela::V2;
        else if (versao != QStringLiteral("4.00"))
            return recusa(QStringLiteral("Versão de XML não suportada! Apenas permitida versão 2.00, 3.10 e 4.00 do layout da NFe!"));
    } else if (versao.isEmpty()) {
        return recusa(QStringLiteral("O documento não é um CT-e processado (cteProc)."), FocoImportacao::Entrada, ui::MsgKind::Error);
    } else if (versao == QStringLiteral("1.04")) {
        geracao = GeracaoJanela::V1;
    } else if (versao != QStringLiteral("3.00") && versao != QStringLiteral("4.00")) {
        // Any other CT-e version lands here without a refusal, for example "2.00".
        geracao = GeracaoJanela::V2;
    }
    return std::nullopt;
}

std::optional<RecusaImportacao> arquivoDaPasta(const QString& pasta, const QString& backup, const QString& chave,
                                               QString& arquivo)
{
    // Only the presence of the backup folder is tested here. The caller creates it after the
    // search has succeeded, so a refused search leaves no new folder behind.
    if (backup.trimmed().isEmpty())
        return recusa(QStringLiteral("É necessário informar o caminho de backup dos arquivos! Por favor Verifique!"),
                      FocoImportacao::Backup);
    if (chave.trimmed().isEmpty())
        return recusa(QStringLiteral("É necessário informar a chave a ser localizada! Por favor Verifique!"), FocoImportacao::ChaveDaPasta);
    // The trim above serves the empty test alone: a key with a space in front of its 44 digits is
    // refused here.
    if (!chaveDeAcesso(chave))
        return recusa(QStringLiteral("Informe uma chave válida! Por favor Verifique!"), FocoImportacao::ChaveDaPasta);
    // A folder that does not exist gives an empty list and ends as "not found" with 0 files read.
    const QDir origem(pasta);
    QStringList achados;
    // Every file of the folder, hidden ones too; folders and devices are no document.
    const QFileInfoList arquivos = origem.entryInfoList({QStringLiteral("*.xml")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo& f : arquivos)
        if (f.fileName().contains(chave))
            achados << f.fileName();
    // No file named after the key: the documents themselves, by their own key (the Id of
    // infCte or infNFe; a key a document only refers to is another document's).
    int lidos = 0;
    // Reading every document is costly, so it happens only when no file name holds the key.
    if (achados.isEmpty()) {
        // The key has passed the digit check, so it can go into the pattern without escaping. The
        // closing quote must follow the digits, as in Id="CTe...", with blanks allowed around the
        // equals sign.
        const QRegularExpression propria(QStringLiteral("Id\\s*=\\s*[\"'](?:CTe|NFe)%1[\"']").arg(chave));
        for (const QFileInfo& f : arquivos) {
            QByteArray bytes;
            try {
                bytes = LeArquivoDocumento(f.filePath());
            } catch (const db::Error&) {
                continue;   // not readable, or no document's size: none of the key
            }
            ++lidos;
            // Latin-1 turns each byte into one character and cannot fail, and the Id and its
            // digits are plain ASCII in UTF-8 as well.
            if (propria.match(QString::fromLatin1(bytes)).hasMatch())
                achados << f.fileName();
        }
    }
    if (achados.isEmpty())
        return recusa(QStringLiteral("Arquivo xml não encontrado! Procurado em %1: um arquivo .xml cujo nome contém a chave %2 ou cujo "
                                     "documento é o da chave (%3 arquivo(s) .xml lido(s)).")
                          .arg(QDir::toNativeSeparators(origem.absolutePath()), chave)
                          .arg(lidos),
                      FocoImportacao::ChaveDaPasta);
    // One file per key: which of several to take is the user's to say.
    if (achados.size() > 1)
        return recusa(QStringLiteral("Mais de um arquivo contém a chave ") + chave + QStringLiteral(" em ") + pasta
                          + QStringLiteral(":\r\n") + achados.join(QStringLiteral("\r\n"))
                          + QStringLiteral("\r\nDeixe na pasta apenas o arquivo a importar."),
                      FocoImportacao::ChaveDaPasta);
    // The caller's variable is written only here, once exactly one file is left.
    arquivo = achados.first();
    return std::nullopt;
}

std::optional<RecusaImportacao> confereDocumentoNovo(const DocumentoNovo& documento, double& fornecedor)
{
    {
        // The query runs for an empty key too; the test after it then ignores the answer.
        db::Query q(QStringLiteral("SELECT NOTA_ENTRADA, DATA_ENTRADA FROM KORVA_MAT.NOTA_ENTRADA"
                                   " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA AND CHAVE_ACESSO_NFE = :CHAVE_ACESSO"));
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(documento.empresa);
        q.paramByName(QStringLiteral("CHAVE_ACESSO")).setAsString(documento.chave);
        q.open();
        if (!documento.chave.isEmpty() && !q.isEmpty())
            return recusa(QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema") + CR + CR
                              + QStringLiteral("Documento: ") + q.field(0).asString() + CR + QStringLiteral("Data de Entrada: ")
                              + q.field(1).asDateTime().date().toString(QStringLiteral("dd/MM/yyyy")),
                          FocoImportacao::Entrada, ui::MsgKind::Error);
    }
    // A CT-e is held to the key check alone, so its supplier is not looked up.
    if (documento.cte)
        return std::nullopt;
    // In production the document must be addressed to the company (both CNPJs by their digits).
    if (documento.producao) {
        db::Query q(QStringLiteral("SELECT CGC FROM KORVA_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
        q.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(documento.empresa);
        q.open();
        if (SomenteNumeros(documento.cnpjDestinatario) != SomenteNumeros(q.isEmpty() ? QString() : q.field(0).asString()))
            return recusa(QStringLiteral("CNPJ do Destinatário da Nota não confere com a Empresa selecionada."), FocoImportacao::Entrada,
                          ui::MsgKind::Error, QStringLiteral("Erro"));
    }
    // Several suppliers can share one CNPJ. The order makes the lowest code win each time: with
    // codes 12 and 40, the invoice gets 12.
    db::Query f(QStringLiteral("SELECT F.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, E.UF FROM KORVA_MAT.FORNECEDOR F"
                               " JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = F.ID_ENTIDADE WHERE E.CPF_CNPJ = :CGC"
                               " ORDER BY F.CODIGO_FORNECEDOR"));
    f.paramByName(QStringLiteral("CGC")).setAsString(documento.cnpjEmitente);
    f.open();
    if (f.isEmpty())
        return recusa(QStringLiteral("Fornecedor não cadastrado"), FocoImportacao::Entrada, ui::MsgKind::Information,
                      QStringLiteral("Importação XML"));
    fornecedor = f.field(0).asFloat();
    return std::nullopt;
}

} // namespace xml_import
