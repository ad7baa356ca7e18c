/*
 * Sends customers the shipping data of their NF-e as a file attached to a notification, in the
 * layout chosen for each customer. For each selected NF-e, enviarArquivoExpedicao() checks the
 * customer and the layout, gerarArquivoExpedicao() builds a query from the layout's fields and
 * writes the file, and enviarArquivoExpedicaoEmail() records one notification per billing address.
 * The file exists only until the addresses have been gone through. Two members carry the outcome
 * between these methods and decide on the closing log line: m_controlaExibicaoMSG and
 * m_existeAutoTexto. Errors of one NF-e are logged in red and do not stop the others.
 */
#include "edoc/gerenciador/ArquivoExpedicao.h"

#include "edoc/ArquivoExportacao.h"

#include "connectors/U_Notify.h"

#include "platform/db/Dataset.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>
#include <memory>

namespace edoc {

namespace db = platform::db;
using platform::ui::ResultColor;

namespace {

// The customer of an NF-e's recipient with its shipping-file choice and the layout's state.
const QString kSqlClienteArquivoExpedicao = QStringLiteral(
    "SELECT NF.ID_NOTA_FISCAL, NF.ID_ENTIDADE_DEST, NF.NUMERO_DOCUMENTO, NF.CODIGO_EMPRESA, NF.NOME_DEST,"
    "       C.CODIGO_CLIENTE, NVL(C.ENVIAR_ARQUIVO_EXPEDICAO_EMAIL, 0) ENVIAR_ARQUIVO_EXPEDICAO_EMAIL,"
    "       C.ID_LAYOUT_ARQUIVO_EXP_REC, L.ID_LAYOUT_ARQUIVO_EXP_REC LAYOUT_CADASTRADO, NVL(L.ATIVO, 0) LAYOUT_ATIVO, L.TIPO LAYOUT_TIPO"
    "  FROM KORVA_NFE.NOTA_FISCAL NF"
    "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = NF.ID_ENTIDADE_DEST"
    "  LEFT JOIN KORVA_FIN.CLIENTE C ON C.ID_ENTIDADE = E.ID_ENTIDADE"
    "  LEFT JOIN KORVA_VEN.LAYOUT_ARQUIVO_EXP_REC L ON L.ID_LAYOUT_ARQUIVO_EXP_REC = C.ID_LAYOUT_ARQUIVO_EXP_REC"
    " WHERE NF.ID_NOTA_FISCAL = :ID_NOTA_FISCAL");

// The layout's columns in their order: only fields a layout may name.
const QString kSqlLayoutArquivoCampos = QStringLiteral(
    "SELECT C.CAMPO, D.DESCRICAO, C.FORMATO FROM KORVA_VEN.LAYOUT_EXP_REC_CAMPOS C"
    "  JOIN KORVA_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D ON D.CAMPO = C.CAMPO"
    " WHERE C.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT ORDER BY C.ORDEM");

// The grouping removes duplicates: an address registered twice for the entity gets one
// notification. Spellings that differ in case or blanks still count as two.
const QString kSqlEmailFaturamentoExpedicao = QStringLiteral(
    "SELECT EMAIL FROM KORVA_VEN.ENTIDADE_EMAIL WHERE TIPO_MAIL = 'FA' AND ID_ENTIDADE = :ID_ENTIDADE"
    "   AND TRIM(EMAIL) IS NOT NULL GROUP BY ID_ENTIDADE, EMAIL, TIPO_MAIL ORDER BY EMAIL");

// Gives a row only when the company names an automatic text and that text exists, so an empty
// result means the text is not configured. The notification process is joined loosely: without it
// the row still comes, with a Null sender.
const QString kSqlAutoTextoExpedicao = QStringLiteral(
    "SELECT A.MENSAGEM, A.ASSUNTO, PN.REMETENTE_DEFAULT"
    "  FROM KORVA_VEN.PARAMETROS P"
    "  LEFT JOIN KORVA.AUTO_TEXTO A ON A.ID_AUTO_TEXTO = P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL"
    "  LEFT JOIN KORVA.PROCESSO_NOTIFICACAO PN ON PN.ID_PROCESSO_NOTIFICACAO = 7"
    " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA AND P.ID_AUTO_TEXTO_EXPED_FAT_EMAIL IS NOT NULL AND A.ID_AUTO_TEXTO IS NOT NULL");

// One NF-e can have several outgoing notes and thus several orders; the ordering fixes which comes
// first, and the caller reads that one alone.
const QString kSqlNumeroPedidoExpedicao = QStringLiteral(
    "SELECT PE.NUMERO_PEDIDO FROM KORVA_MAT.NOTA_SAIDA NS JOIN KORVA_VEN.PEDIDO PE ON PE.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
    " WHERE NS.ID_NOTA_FISCAL = :ID_NOTA_FISCAL ORDER BY NS.SEQUENCIAL_NOTA_SAIDA");

// Shared by the check of the field names and the query of the data, so that the names allowed are
// those of the view actually read.
const QString kVisaoDadosExpedicao = QStringLiteral("KORVA_VEN.V_DADOS_LAYOUT_ARQUIVO_EXP_REC");

// The columns of the shipping data: the only names a layout's CAMPO may put in the query.
const QSet<QString>& camposDadosExpedicao()
{
    // Read from the database at the first call and kept while the program runs: a column added to
    // the view later is unknown until a restart. If the query throws, the static stays
    // uninitialised and the next call tries again.
    static const QSet<QString> campos = [] {
        // The condition is false for all rows, so the query brings the column names without data.
        db::Query q(QStringLiteral("SELECT * FROM ") + kVisaoDadosExpedicao + QStringLiteral(" WHERE 1 = 0"));
        q.open();
        QSet<QString> s;
        for (int i = 0; i < q.fieldCount(); ++i)
            s.insert(q.field(i).fieldName().toUpper());
        // The key is used to filter the data; taken out here, it is refused as a layout field like
        // an unknown name.
        s.remove(QStringLiteral("ID_NOTA_FISCAL"));
        return s;
    }();
    return campos;
}

// Going through qint64 drops the fraction and avoids exponents: QString::number() on the double
// 1234567 would give "1.23457e+06".
QString numeroInteiroExpedicao(double v)
{
    return QString::number(qint64(v));
}

// An unknown layout type gives an empty extension, which gerarArquivoExpedicao() takes as the sign
// to write and send nothing.
QString extensaoArquivoExpedicao(const QString& tipo)
{
    if (tipo == QStringLiteral("T") || tipo == QStringLiteral("P") || tipo == QStringLiteral("F"))
        return QStringLiteral(".txt");
    if (tipo == QStringLiteral("J"))
        return QStringLiteral(".json");
    if (tipo == QStringLiteral("E"))
        return QStringLiteral(".csv");
    return QString();
}

} // namespace

EnvioArquivoExpedicao::EnvioArquivoExpedicao(Log log, QString pasta)
    : m_log(std::move(log)), m_pasta(pasta.isEmpty() ? QDir::tempPath() : std::move(pasta))
{
}

// Besides logging, it withdraws the closing "finalizado" message by setting the flag to 0, and
// does so even without a log function.
void EnvioArquivoExpedicao::vermelho(const QString& texto)
{
    m_controlaExibicaoMSG = 0;
    if (m_log)
        m_log(texto, ResultColor::Red);
}

void EnvioArquivoExpedicao::enviarArquivoExpedicao(db::Dataset& selecao)
{
    // Keeps the two opening log lines to one appearance per run, and to none when no customer is
    // due a file.
    bool configurando = false;
    for (selecao.first(); !selecao.eof(); selecao.next()) {
        m_controlaExibicaoMSG = 0;
        try {
            db::Query cliente(kSqlClienteArquivoExpedicao);
            cliente.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsFloat(selecao.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
            cliente.open();
            if (cliente.isEmpty())
                continue;
            const auto f = [&](const char* nome) -> db::Field& { return cliente.fieldByName(QString::fromLatin1(nome)); };
            const double idLayout = f("ID_LAYOUT_ARQUIVO_EXP_REC").asFloat();
            const QString entidade = numeroInteiroExpedicao(f("ID_ENTIDADE_DEST").asFloat());
            // LAYOUT_CADASTRADO comes from the joined layout row, so it is Null both when the
            // customer names no layout and when the named one does not exist. Neither case logs a
            // red line here.
            if (!f("LAYOUT_CADASTRADO").isNull()) {
                const QString inicio = QStringLiteral("Arquivo Expedição não enviado porque o Layout ") + numeroInteiroExpedicao(idLayout)
                                       + QStringLiteral(" parametrizado nas Preferências do Cliente ") + entidade;
                if (f("LAYOUT_ATIVO").asInteger() != 1) {
                    vermelho(inicio + QStringLiteral(" não está Ativo."));
                    continue;
                }
                if (f("LAYOUT_TIPO").asString() != QStringLiteral("E")) {
                    vermelho(inicio + QStringLiteral(" não é do tipo Expedição."));
                    continue;
                }
            }
            // A recipient that is not a customer, or one that did not choose to get the file, is
            // passed over without a message.
            if (f("CODIGO_CLIENTE").isNull() || f("ENVIAR_ARQUIVO_EXPEDICAO_EMAIL").asInteger() != 1)
                continue;
            if (!configurando) {
                configurando = true;
                if (m_log) {
                    m_log(QStringLiteral("Configurando Layout Da Expedição para envio de email..."), ResultColor::Black);
                    m_log(QStringLiteral("Carregando parâmetros..."), ResultColor::Black);
                }
            }
            db::Query campos(kSqlLayoutArquivoCampos);
            campos.paramByName(QStringLiteral("ID_LAYOUT")).setAsFloat(idLayout);
            campos.open();
            // A layout without usable columns produces no file, as there would be nothing to
            // select.
            if (!campos.isEmpty())
                gerarArquivoExpedicao(campos, numeroInteiroExpedicao(f("NUMERO_DOCUMENTO").asFloat()), f("CODIGO_EMPRESA").asFloat(),
                                      f("NOME_DEST").asString(), idLayout, f("ID_NOTA_FISCAL").asFloat(), f("ID_ENTIDADE_DEST").asFloat());
        } catch (const std::exception& e) {
            // Caught inside the loop, so that an error in one NF-e leaves the rest of the
            // selection to be handled.
            vermelho(QStringLiteral("Arquivo Expedição não enviado: ") + QString::fromUtf8(e.what()));
        }
    }
    if (m_controlaExibicaoMSG == 1 && m_existeAutoTexto && m_log)
        m_log(QStringLiteral("Envio de email com o Layout da Expedição finalizado."), ResultColor::Black);
}

// Turns the layout into a query, the query into a file and the file into one notification per
// address. Its errors are caught and logged here, and the temporary file is removed on success and
// on failure.
void EnvioArquivoExpedicao::gerarArquivoExpedicao(db::Dataset& campos, const QString& numeroDocumento, double codigoEmpresa,
                                                  const QString& /*nomeDestinatario*/, double idLayout, double idNotaFiscal,
                                                  double idEntidadeDest)
{
    // The label names the column of this file only: an error before any column is written
    // names none.
    ArquivoExportacao escritor;
    // Declared outside the try so that the handler can see it: while it is not empty there may be
    // a file to remove.
    QString caminho;
    try {
        db::Query emails(kSqlEmailFaturamentoExpedicao);
        emails.paramByName(QStringLiteral("ID_ENTIDADE")).setAsFloat(idEntidadeDest);
        emails.open();

        // The layout's fields become columns only when they are columns of the shipping data;
        // their headers travel as labels, never inside the statement.
        const QSet<QString>& permitidos = camposDadosExpedicao();
        QStringList colunas, titulos;
        if (!campos.active())
            campos.open();
        for (campos.first(); !campos.eof(); campos.next()) {
            // Trimmed and in upper case, the form in which the allowed names are kept, so a layout
            // may write them in lower case.
            const QString campo = campos.fieldByName(QStringLiteral("CAMPO")).asString().trimmed().toUpper();
            if (!permitidos.contains(campo))
                throw db::Error(QStringLiteral("O campo \"%1\" do layout não existe nos dados da Expedição.").arg(campo));
            // The fields "PESO" and "LOTE" become "  TMP.PESO C1" and " ,TMP.LOTE C2". The
            // numbered aliases keep the result columns distinct even when a layout names the same
            // field twice.
            colunas << (colunas.isEmpty() ? QStringLiteral("  TMP.") : QStringLiteral(" ,TMP.")) + campo + QStringLiteral(" C")
                           + QString::number(colunas.size() + 1);
            titulos << campos.fieldByName(QStringLiteral("DESCRICAO")).asString();
        }
        db::Query dados(QStringLiteral("SELECT\n") + colunas.join(u'\n')
                        + QStringLiteral("\n FROM ( SELECT V.* \nFROM ") + kVisaoDadosExpedicao
                        + QStringLiteral(" V \nWHERE V.ID_NOTA_FISCAL = :ID_NOTA_FISCAL \n) TMP"));
        dados.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsFloat(idNotaFiscal);
        dados.open();
        // Columns and titles were filled in the same loop, so the same index belongs to the same
        // field.
        for (int i = 0; i < dados.fieldCount() && i < titulos.size(); ++i)
            dados.field(i).displayLabel = titulos[i];
        if (dados.isEmpty()) {
            vermelho(QStringLiteral("Arquivo Layout Da Expedição não foi gerado, pois não existe dados de Expedição por Leitora para "
                                    "envio do Arquivo por E-mail!"));
            return;
        }

        // Set once there are data to send; a later call of vermelho() sets it back to 0.
        m_controlaExibicaoMSG = 1;
        const QString tipo = retornaFormatoLayoutArquivo(idLayout);
        const QString extensao = extensaoArquivoExpedicao(tipo);
        if (!extensao.isEmpty()) {
            // For document 4512 and type "E" the name is EXPEDICAO_NF4512.csv. A file left under
            // that name is removed first, so that old content cannot go out with the new.
            caminho = QDir(m_pasta).filePath(QStringLiteral("EXPEDICAO_NF") + numeroDocumento + extensao);
            QFile::remove(caminho);
            escritor.gerarArquivoExportacao(dados, tipo, idLayout, caminho);
            // The result is not needed: a failed address has already logged its own red line, and
            // the loop goes on to the next.
            for (emails.first(); !emails.eof(); emails.next())
                enviarArquivoExpedicaoEmail(caminho, emails.fieldByName(QStringLiteral("EMAIL")).asString(), codigoEmpresa,
                                            numeroInteiroExpedicao(idNotaFiscal), idNotaFiscal);
            QFile::remove(caminho);
            // Tells the handler below that no file is left to remove.
            caminho.clear();
        }
        if (emails.isEmpty())
            vermelho(QStringLiteral("Este cliente não possui email parametrizado no cadastro de entidade, para o recebimento do documento ")
                     + numeroDocumento + u'!');
    } catch (const std::exception& e) {
        // Reached with a path when writing or sending threw, so a partly written file does not
        // stay in the folder.
        if (!caminho.isEmpty())
            QFile::remove(caminho);
        vermelho(QStringLiteral("Este cliente está configurado para enviar arquivo da Expedição por e-mail e o Layout configurado possui o campo ")
                 + escritor.colunaAtual() + QStringLiteral(" com problema de formato.")
                 + QStringLiteral(" Por favor, verifique o Cadastro de Layout de Arquivo Expedição/Recepção! ") + QString::fromUtf8(e.what()));
    }
}

// Records a notification with the file attached for one address, and returns true only once it has
// been recorded. A missing text or an error while composing is logged and gives false.
bool EnvioArquivoExpedicao::enviarArquivoExpedicaoEmail(const QString& arquivo, const QString& destinatario, double codigoEmpresa,
                                                        const QString& chave, double idNotaFiscal)
{
    // This query stands before the try: a database error here goes up to gerarArquivoExpedicao(),
    // which removes the file and skips the remaining addresses.
    db::Query texto(kSqlAutoTextoExpedicao);
    texto.paramByName(QStringLiteral("CODIGO_EMPRESA")).setAsFloat(codigoEmpresa);
    texto.open();
    m_existeAutoTexto = !texto.isEmpty();
    if (!m_existeAutoTexto) {
        vermelho(QStringLiteral("Não foi possível enviar o arquivo da Expedição por E-mail, porque o Auto Texto não foi configurado! "
                                "Por favor, verifique os Parâmetros Comerciais, aba Faturamento / Arquivo Expedição!"));
        return false;
    }
    try {
        // The order of this NF-e names itself in the text.
        QString pedido;
        {
            db::Query q(kSqlNumeroPedidoExpedicao);
            q.paramByName(QStringLiteral("ID_NOTA_FISCAL")).setAsFloat(idNotaFiscal);
            q.open();
            // Without an order the text stays empty, and the tag <NUMERO_PEDIDO> is still added
            // with that empty value.
            if (!q.isEmpty() && !q.field(0).isNull())
                pedido = numeroInteiroExpedicao(q.field(0).asFloat());
        }
        auto n = std::make_shared<TNotificacoes>();
        n->chave = chave;
        n->tabela = QStringLiteral("KORVA_NFE.NOTA_FISCAL");
        n->remetente = texto.fieldByName(QStringLiteral("REMETENTE_DEFAULT")).asString();
        n->destinatario = destinatario;
        n->assunto = texto.fieldByName(QStringLiteral("ASSUNTO")).asString();
        n->mensagem = texto.fieldByName(QStringLiteral("MENSAGEM")).asString();
        n->codigoEmpresa = codigoEmpresa;
        // The same process number as in kSqlAutoTextoExpedicao, which takes the default sender
        // from it; the two must be changed together.
        n->idProcesso = 7;
        n->Entidade = std::make_shared<TEntidade>();
        n->Entidade->adicionarTag(QStringLiteral("<NUMERO_PEDIDO>"), pedido);
        auto anexo = std::make_shared<TAnexo>();
        anexo->nomeArquivo = QFileInfo(arquivo).fileName();
        anexo->caminhoArquivo = arquivo;
        // The size is taken from the file on disk, so the caller must keep the file until this
        // method returns.
        anexo->tamanhoArquivo = TF_Notify::getTamanhoArquivoFormatado(arquivo);
        anexo->idEntidade = 0;
        n->ListaAnexos.adiciona(anexo->nomeArquivo.toString(), anexo);
        TListaNotificacoes lista;
        lista.adiciona(chave, n);
        TF_Notify notify;
        // A false result is turned into an exception, so that a refusal and a thrown error end in
        // the same red message and the same return value.
        if (!notify.notificar(lista))
            throw db::Error(QStringLiteral("a notificação do arquivo %1 não foi gravada.").arg(QFileInfo(arquivo).fileName()));
        return true;
    } catch (const std::exception& e) {
        vermelho(QStringLiteral("ocorreu um erro e não foi possível gerar na Notificação o Layout da Expedição Verifique: ")
                 + QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace edoc
