// The carrier e-mail of the loads: after a send or a re-mail on the load page, the carrier
// of each load holding one of the ticked authorised NF-e is told which invoices travel on
// its truck, from the carrier's ready-made text, queued in korva.notificacao for the sender
// outside this system; and the manifests of a load or a trip shown on the MDF-e page.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "edoc/gerenciador/PaginaEDoc.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/text/Format.h"

using namespace edoc::janela;

namespace {

// Every NF-e of the loads of the NF-e under key 15, of carriers that want the e-mail, the
// newest load first.
const QString kSqlTransportadora = QStringLiteral(
    "SELECT R.SEQUENCIAL_ROMANEIO, R.SEQUENCIAL_TRANSPORTADORA, T.ID_AUTO_TEXTO, NS.SEQUENCIAL_PEDIDO, NS.NOTA_SAIDA,"
    "       NF.DATA_EMISSAO, NF.CHAVE_ACESSO, NS.PESO_BRUTO, NS.VALOR_TOTAL, R.PLACA_VEICULO, NVL(E.NOME, T.RAZAO_SOCIAL) RAZAO_SOCIAL,"
    "       NF.ID_NOTA_FISCAL, NF.CODIGO_EMPRESA"
    "  FROM KORVA_NFE.NOTA_FISCAL NF"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = NF.ID_NOTA_FISCAL"
    "  JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO"
    "  JOIN KORVA_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA"
    "  LEFT JOIN KORVA_VEN.ENTIDADE E ON E.ID_ENTIDADE = T.ID_ENTIDADE"
    " WHERE NVL(T.ENVIAR_EMAIL_TRANSPORTADORA, 0) = 1"
    "   AND R.SEQUENCIAL_ROMANEIO IN (SELECT S.SEQUENCIAL_ROMANEIO FROM KORVA_MAT.NOTA_SAIDA S"
    "        WHERE S.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 15))"
    " ORDER BY R.SEQUENCIAL_ROMANEIO DESC, NS.NOTA_SAIDA");

// ID_AUTO_TEXTO comes from the carrier's row in the list. A carrier without one binds null, the
// equality matches no row, and the load ends in the "não configurado" log line instead of an
// e-mail.
const QString kSqlAutoTextoTransportadora = QStringLiteral(
    "SELECT ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO FROM KORVA.AUTO_TEXTO WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO");

// One row per address of the carrier. EMPRESA is joined by the bound company alone, so each row
// repeats the same sender and company name. A carrier with no address gives no row at all, and
// then the company name is missing too.
const QString kSqlDadosEmailTransp = QStringLiteral(
    "SELECT EE.EMAIL DESTINO, EM.MAIL_FATURAMENTO_SAIDA REMETENTE, EM.RAZAO_SOCIAL"
    "  FROM KORVA_VEN.TRANSPORTADORA T JOIN KORVA_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = T.ID_ENTIDADE"
    "  JOIN KORVA_FIS.EMPRESA EM ON EM.CODIGO_EMPRESA = :CODIGO_EMPRESA"
    " WHERE T.SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA AND TRIM(EE.EMAIL) IS NOT NULL"
    " ORDER BY EE.ID_ENTIDADE_EMAIL");

// The seven binds are positional and follow the order of the value list in
// EnviarEmailTransportadora. The block commits itself, so each address is queued for good on its
// own, and anything else pending on the same connection is committed with it.
const QString kInserirNotificacao = QStringLiteral(
    "BEGIN INSERT INTO korva.notificacao (id_notificacao, id_processo_notificacao, data_criacao, usuario_criacao, tipo, remetente,"
    " destinatario, assunto, mensagem, enviado, tabela, chave, codigo_empresa) VALUES (korva.sq_notificacao.NEXTVAL, :1,"
    " TRUNC(SYSDATE), TRIM(USER), 'E', :2, :3, :4, :5, 0, 'KORVA_NFE.NOTA_FISCAL', :6, :7); COMMIT; END;");

// The manifests of the master load of a load (the load itself when it has none) and of a
// trip CT-e, whatever their state.
const QString kSqlManifestosRomaneioViagem = QStringLiteral(
    "SELECT M.ID_MDFE FROM KORVA_FIS.MDFE M JOIN KORVA_VEN.ROMANEIO R ON R.SEQUENCIAL_ROMANEIO = :sequencial_romaneio"
    " WHERE M.SEQUENCIAL_ROMANEIO = NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO)"
    " UNION SELECT M.ID_MDFE FROM KORVA_FIS.MDFE M WHERE M.ID_CTE_VIAGEM = :id_cte_viagem");

// The text is taken by value and changed as a copy, so the caller's template stays as it was.
// Marks match in any letter case, and a text without the mark comes back unchanged.
QString substituiMarcaTransportadora(QString texto, const QString& marca, const QString& valor)
{
    return texto.replace(marca, valor, Qt::CaseInsensitive);
}

// The value goes through qint64 so that a long number keeps all its digits: 1234567 prints as
// "1234567", where printing the double directly would give "1.23457e+06". Null gives an empty
// text.
QString numeroTransportadora(const db::Field& f)
{
    return f.isNull() ? QString() : QString::number(qint64(f.asFloat()));
}

} // namespace

// Walks the rows load by load and builds one text per load, closing it when the next row belongs
// to another load or when ten invoices are listed. This works because kSqlTransportadora sorts by
// load; in another order one load would be split over several e-mails.
void TF_eDoc::EnviarEmailTransportadora(db::Query& notas)
{
    // Key 15 is emptied before it is filled, because ids left from an earlier call would bring
    // their loads into this query.
    LimpaClausulaIn(15);
    // Only authorised (A) rows choose the loads, but the query then returns all the invoices of
    // those loads, ticked or not. The loop moves the caller's cursor and leaves it at the end.
    for (notas.first(); !notas.eof(); notas.next())
        if (notas.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("A"))
            InsereClausulaIn(15, notas.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).asFloat());
    db::Query q(kSqlTransportadora);
    q.open();
    // When none of the loads has a carrier that wants the e-mail, the method leaves without a log
    // line.
    if (q.isEmpty())
        return;
    exibirLog(QStringLiteral("Enviando e-mail para Transportadora ..."));
    db::Query texto(kSqlAutoTextoTransportadora);
    db::Query dados(kSqlDadosEmailTransp);
    // State of the e-mail being built. An empty romaneio means that none is open; subject, body
    // and the two keys are taken from its first row and hold until it is queued.
    QString romaneio, transportadora, assunto, mensagem, lista;
    QVariant notaChave, empresaChave;
    int contador = 0;
    // The loop header has no step: the cursor moves in the middle of the body, so that the row
    // after the current one can be looked at before deciding to close the e-mail.
    for (q.first(); !q.eof();) {
        const QString romaneioLinha = numeroTransportadora(q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")));
        if (romaneio.isEmpty()) {
            // A new e-mail: its template, the carrier's addresses and the company of this load.
            texto.close();
            texto.paramByName(QStringLiteral("ID_AUTO_TEXTO")).setValue(q.fieldByName(QStringLiteral("ID_AUTO_TEXTO")).value());
            texto.open();
            dados.close();
            dados.paramByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).setValue(q.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")).value());
            dados.paramByName(QStringLiteral("CODIGO_EMPRESA")).setValue(q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
            dados.open();
            // The company name comes with the address rows, so without addresses it is empty. That
            // text goes nowhere, since the same condition ends in a log line further down.
            const QString empresa = dados.isEmpty() ? QString() : dados.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString();
            // Fills the marks that are equal for the whole load, reading q while it still stands
            // on the e-mail's first row. The invoice list mark is left in the text until the list
            // is complete.
            auto preenche = [&](QString t) {
                t = substituiMarcaTransportadora(t, QStringLiteral("<placa_veiculo>"), q.fieldByName(QStringLiteral("PLACA_VEICULO")).asString());
                t = substituiMarcaTransportadora(t, QStringLiteral("<sequencial_romaneio>"), romaneioLinha);
                t = substituiMarcaTransportadora(t, QStringLiteral("<razao_social_empresa>"), empresa);
                return substituiMarcaTransportadora(t, QStringLiteral("<razao_social_transportadora>"), q.fieldByName(QStringLiteral("RAZAO_SOCIAL")).asString());
            };
            assunto = texto.isEmpty() ? QString() : preenche(texto.fieldByName(QStringLiteral("ASSUNTO")).asString());
            mensagem = texto.isEmpty() ? QString() : preenche(texto.fieldByName(QStringLiteral("MENSAGEM")).asString());
            // The notification names this load's own NF-e and company.
            notaChave = q.fieldByName(QStringLiteral("ID_NOTA_FISCAL")).value();
            empresaChave = q.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value();
        }
        const QString b = QStringLiteral("     ");
        const QString crlf = QStringLiteral("\r\n");
        lista += b + QStringLiteral("Pedido: ") + numeroTransportadora(q.fieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))) + crlf;
        lista += b + QStringLiteral("Nota: ") + numeroTransportadora(q.fieldByName(QStringLiteral("NOTA_SAIDA"))) + crlf;
        lista += b + QStringLiteral("Data: ") + q.fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime().toString(QStringLiteral("dd/MM/yyyy")) + crlf;
        lista += b + QStringLiteral("Chave de Acesso: ") + q.fieldByName(QStringLiteral("CHAVE_ACESSO")).asString() + crlf;
        lista += b + QStringLiteral("Peso Bruto: ") + q.fieldByName(QStringLiteral("PESO_BRUTO")).asString() + QStringLiteral(" Kg ") + crlf;
        lista += b + QStringLiteral("Valor Total: R$ ")
                 + platform::text::FormatFloat(QStringLiteral("#,##0.00"), q.fieldByName(QStringLiteral("VALOR_TOTAL")).asFloat()) + crlf;
        lista += crlf;
        // Load and carrier are copied before q moves on, because the closing steps below run with
        // the cursor already on the next row.
        romaneio = romaneioLinha;
        transportadora = numeroTransportadora(q.fieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA")));
        ++contador;
        q.next();
        // The end test comes first, so no field is read past the last row.
        const bool outro = q.eof() || numeroTransportadora(q.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))) != romaneio;
        // With 23 invoices a load gives three e-mails of 10, 10 and 3, the first two ending in
        // "CONTINUE...". With exactly 10 the tenth row already sees another load or the end, so
        // one e-mail goes out without that word.
        if (!outro && contador < 10)
            continue;
        if (!outro)
            lista += QStringLiteral("CONTINUE...");
        contador = 0;
        // The list goes into a copy of the prepared body.
        const QString corpo = substituiMarcaTransportadora(mensagem, QStringLiteral("<lista_dados_notas>"), lista);
        // A missing template is reported before a missing address, and either one just skips this
        // e-mail; the loop goes on with the next load.
        if (texto.isEmpty()) {
            exibirLog(QStringLiteral("Texto de E-mail da Transportadora (") + transportadora + QStringLiteral(") não configurado!"));
        } else if (dados.isEmpty()) {
            exibirLog(QStringLiteral("Nenhum e-mail da Transportadora (") + transportadora + QStringLiteral(") configurado!"));
        } else {
            bool algum = false;
            // A refused insert is logged and the next address is still tried. The success line
            // needs at least one address queued.
            for (dados.first(); !dados.eof(); dados.next()) {
                try {
                    db::mainConnection().execute(kInserirNotificacao,
                                                 {texto.fieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO")).value(),
                                                  dados.fieldByName(QStringLiteral("REMETENTE")).value(), dados.fieldByName(QStringLiteral("DESTINO")).value(),
                                                  assunto, corpo, notaChave.toString(), empresaChave});
                    algum = true;
                } catch (const db::Error&) {
                    exibirLog(QStringLiteral("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário"));
                }
            }
            if (algum)
                exibirLog(QStringLiteral("E-mail do Romaneio (") + romaneio + QStringLiteral(") enviado para Transportadora (") + transportadora
                          + QStringLiteral(")."));
        }
        // Clearing the load makes the next row open a new e-mail even within the same load.
        // Template and addresses are then read again, and the notification of a second part names
        // the eleventh invoice, the first one it lists.
        romaneio.clear();
        lista.clear();
    }
    exibirLog(QStringLiteral("Envio de email para Transportadora finalizado."));
}

// ---------------------------------------------------------------- manifests of a load or trip

void TF_eDoc::verificaMDFeRomaneioViagem(int sequencial_romaneio, int id_cte_viagem)
{
    db::Query q(kSqlManifestosRomaneioViagem);
    q.paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    q.paramByName(QStringLiteral("id_cte_viagem")).setAsInteger(id_cte_viagem);
    q.open();
    // The query serves only to learn whether a manifest exists. Without one the page is not
    // touched; with one, carregaListaRomaneio runs its own narrower query.
    if (!q.isEmpty())
        habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

// If no page answers to "mdfe", nothing happens. The tab appears only when the page's own list has
// rows, so a load whose manifests are all still open for typing shows none.
void TF_eDoc::habilitaEdocViagem(int sequencial_romaneio, int id_cte_viagem)
{
    // The MDF-e page lists those closed for typing, beside the load's or the trip's tab.
    if (edoc::PaginaEDoc* mdfe = pagina(QStringLiteral("mdfe")))
        mdfe->carregaListaRomaneio(sequencial_romaneio, id_cte_viagem);
}
