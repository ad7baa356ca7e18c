#pragma once
// Reading the fiscal-document manager's replies, with no window: the consult line of one
// document (TRetornoManager), the contingency registrations, the status reply, the processed
// XML inside a consult and the expired-certificate notice.
//
//     TRetornoManager r;
//     edoc::lerRetornoConsulta(linha, "|", id, edoc::AbaRetorno::NFe, r);   // raises on a bad line
//     edoc::aplicaRegistroContingencia(r, "EPEC", linha);
//
// Situation letters: D typing, P processing, A authorised, G denied, C cancelled, E closed.
#include <QString>

#include <cstdint>

// The server's verdict on one document.
struct TRetornoManager {
    double id_documento = 0;
    QString protocolo, chaveAcesso, digitoChaveAcesso, formaEmissao, modeloDocumento, codigoRetorno, descricaoRetorno,
        situacao, descricaoSituacao, eMailEnviado, destinatariosEmail, descricaoFormaEmissao, dataCancelamento,
        dataAutorizacao, numero_documento, serie_documento, protocoloCancelamento, xmlDestinatario, dataEncerramento,
        protocoloEncerramento, retorno_completo;
    bool EPEC = false;
};

// An emission form: 1 normal, 4 EPEC, 5 FS-DA, 6 SVC-AN, 7 SVC-RS (3 SCAN, of old documents).
struct TFormaEmissao {
    std::int16_t codigo = 1;
    QString descricao = QStringLiteral("Normal");
    QString MotivoContingencia;
};

// A status reply of the manager: environment, mode code (-1 when the mode text is not one
// of the table's), contingency server and SEFAZ situations.
struct TStatusNFCe {
    QString Ambiente, SitScan, SitSefaz;
    int Modo = -1;
};

namespace edoc {

// The page a consult belongs to: MDF-e lines carry closing date and protocol, CT-e lines the
// CT-e's processed XML, NFS-e lines keep the situation word as its description.
enum class AbaRetorno { NFe, CTe, MDFe, NFSe };

// Text of a situation letter (korva_nfe.descricao_situacao, cut at 100); empty for none.
QString descricaoSituacao(const QString& letra);

// Parses one consult line (fields separated by the delimiter: protocol, key, code, motive,
// situation, mail sent, recipients, cancellation date, authorisation date, number, series,
// cancellation protocol, then the XML or, on MDF-e, closing date and protocol) into `r`,
// mapping the situation word to its letter. A line with fewer than five fields, a key that
// is not 44 digits, or an authorisation without a readable date ("dd/mm/yyyy hh:mm:ss")
// raises "Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! \r" +
// the reason; `r` keeps what was read before.
void lerRetornoConsulta(const QString& linha, const QString& delimitador, double id, AbaRetorno aba, TRetornoManager& r);

// Whether the reply registers the document in contingency for the mode word ("FS-DA",
// "CONTINGENCIA", "DPEC", "EPEC"); any other mode never does.
bool registroContingencia(const QString& modo, const QString& resposta);

// What a verdict becomes around its consult: the EPEC 468 notice appended to the motive,
// and a contingency registration turned into P "Processamento" with its code and wording.
void aplicaRegistroContingencia(TRetornoManager& r, const QString& modo, bool registrou);

// The processed XML inside a consult's rest: the first nine characters dropped, cut right
// after the first "</nfeProc>" ("</cteProc>" for CT-e); the text as it is when no tag.
QString cortarXMLProcessado(const QString& texto, bool cte);

// "Atenção! " + the 43 characters from "CERTIFICADO VENCIDO EM" (any case) of a status reply;
// empty when the reply does not mention it.
QString avisoCertificadoVencido(const QString& retorno);

// The four texts of a status reply ("AMBIENTE=", "MODOATUAL=", "SCAN=", "NORMAL=", then
// "[Estatística]"), '|' and ';' as blanks, trimmed; the SCAN and NORMAL values lose the
// status code and separator (4 characters) after their marker.
struct StatusManager {
    QString ambiente, modo, scan, normal;
};
// Raises ErroManager (Excecao) naming the first of the four markers the reply lacks.
StatusManager lerStatusManager(const QString& retorno);

// The combo word of a MODOATUAL value: "Normal", "FS-DA" (FSDA, FS), "SVC-AN", "SVC-RS",
// "EPEC"; empty for any other value.
QString modoDoStatus(const QString& modoAtual);
// The server's word of a mode: "FS-DA" FSDA, "SVC-AN" SVCAN, "SVC-RS" SVCRS, others unchanged.
QString palavraServidor(const QString& modo);

// The manager's NFC-e status reply (/nfce/status): Normal, FSDA/FS, DPEC, SCAN as modes 0-3.
TStatusNFCe lerStatusNFCe(const QString& retorno);
// The same reply in the NF-e parameter form: also SVCAN/EPEC (4) and SVCRS (5).
TStatusNFCe lerStatusNFeParametros(const QString& retorno);

} // namespace edoc
