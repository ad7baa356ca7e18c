// What the manager sets up at creation and at show: the company's settings and the manager
// connection, the certificate line, the EPEC control, the FS-DA permission, the check of
// the manager at show with its communication panel, and the guard checks of the operations.
#include "edoc/gerenciador/U_eDocPrivate.h"
#include "edoc/gerenciador/PaginaEDoc.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

#include <QDir>
#include <QFileInfo>

using namespace edoc::janela;

// Each call replaces Q_Parametros with a fresh read for the given company, so changing company
// needs a new call. The flag is set after the read: if the first read throws, it stays false and
// the methods that test it try to open the settings again.
void TF_eDoc::Private::abreParametros(double empresa)
{
    Q_Parametros = edoc::LeParametrosManager(empresa);
    parametrosAbertos = true;
    // The text is set only once and nothing is opened here. The :codigo_empresa parameter stays
    // unbound, so whoever opens the query binds the company first. The left join still gives a row
    // to a company without sales parameters, with its flags as 0.
    if (Q_ParametrosVendas.sql().isEmpty())
        Q_ParametrosVendas.setSql(QStringLiteral(
            "SELECT CASE WHEN NVL(V.UTILIZA_MONITORAMENTO_VIAGEM, 0) = 1 AND V.LAYOUT_INTEGRACAO = 'R' THEN 1 ELSE 0 END"
            "       UTILIZA_MONITORAMENTO_VIAGEM, NVL(V.IMPRIME_RECIBO_PGTO_ENTREGA, 0) IMPRIME_RECIBO_PGTO_ENTREGA,"
            "       NVL(V.UTILIZA_NFE, 0) UTILIZA_NFE, NVL(V.INTEGRA_SAFE_TRACE, 0) INTEGRA_SAFE_TRACE,"
            "       NVL(V.NAO_ENVIAR_TRANSP_OP_INTERMUN, 0) NAO_ENVIAR_TRANSP_OP_INTERMUN, V.ID_DOCUMENTO_TERMO_COMPROMISSO,"
            "       NVL(E.TIPO_PESSOA, 'J') TIPO_PESSOA"
            "  FROM KORVA_FIS.EMPRESA E LEFT JOIN KORVA_VEN.PARAMETROS V ON V.CODIGO_EMPRESA = E.CODIGO_EMPRESA"
            " WHERE E.CODIGO_EMPRESA = :codigo_empresa"));
}

// Brings the form to its starting state after the base class has done its own creation. The
// queries only receive their text here; none is opened.
void TF_eDoc::FormCreate()
{
    TF_Single_Form5::FormCreate();
    d->FSemControle = false;
    d->vParametroDataFaturamento = 0;
    d->vDataFaturamento.clear();
    d->V_ValidaSigSifApuracaoFechamentoAbate = false;
    d->V_ExistGuiaRecolhimento = false;
    // This timer serves once: its first tick enables the refresh button and stops it. The stand-by
    // timer stays stopped until HabilitarControleContingenciaEPEC has read an interval and starts
    // it.
    d->TimerAtualizaStatus->start();
    d->TimerStandBy->stop();
    // The notes to show come from KORVA.CLAUSULA_IN under key 1 and the delivery lists that decide
    // REENTREGA from key 14, so both sets of numbers must be in that table before the query is
    // opened; with nothing under key 1 it gives no rows. A note linked to several orders shows the
    // lowest order number, and QTD_ITENS_LEITOR counts the items of that same order.
    d->Q_NFeSelecionada.setSql(QStringLiteral(
        "SELECT N.ID_NOTA_FISCAL, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO, N.SITUACAO, N.CHAVE_ACESSO,"
        "       SUBSTR(KORVA_NFE.DESCRICAO_SITUACAO(N.SITUACAO), 1, 100) SITUACAO_NOTA,"
        "       SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(N.FORMA_EMISSAO, 1)), 1, 100) MODO, N.ID_ENTIDADE_DEST, N.NOME_DEST,"
        "       N.SEQUENCIAL_NOTA, N.TIPO_DOCUMENTO, NVL(N.FORMA_EMISSAO, 1) FORMA_EMISSAO, E.RAZAO_SOCIAL NOME_EMPRESA,"
        "       E.CIDADE || ' - ' || E.UF CIDADE, N.CODIGO_EMPRESA, NVL(V.UTILIZA_NFE, 0) UTILIZA_NFE,"
        "       KORVA_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA(N.SEQUENCIAL_NOTA) LINHA_DIGITAVEL,"
        "       CASE WHEN EXISTS (SELECT 1 FROM KORVA_VEN.ROMANEIO_REENTREGA R JOIN KORVA_MAT.NOTA_SAIDA S"
        "            ON S.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
        "            AND R.SEQUENCIAL_ROMANEIO IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 14))"
        "            THEN 'Sim' ELSE 'Não' END REENTREGA,"
        "       NVL(V.NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA, NVL(V.IMPRIME_DOCUMENTO_PDF, 0) IMPRIME_DOCUMENTO_PDF,"
        "       0 CTE_IMPORTADO_TERCEIRO, 0 ID_RECEPCAO_PRODUTO, 0 SEQUENCIAL_PEDIDO_DESTINO, 0 FINALIZADA_TRANFERENCIA_PEDIDO,"
        "       0 BOTAO_TRANFERENCIA_PEDIDO,"
        "       (SELECT MIN(S.SEQUENCIAL_PEDIDO) FROM KORVA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL) SEQUENCIAL_PEDIDO,"
        "       (SELECT COUNT(*) FROM KORVA_VEN.ITEM_PEDIDO IP WHERE IP.MODO_EMBARQUE = 'L' AND IP.SEQUENCIAL_PEDIDO ="
        "            (SELECT MIN(S.SEQUENCIAL_PEDIDO) FROM KORVA_MAT.NOTA_SAIDA S WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL))"
        "       QTD_ITENS_LEITOR"
        "  FROM KORVA_NFE.NOTA_FISCAL N JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
        "  LEFT JOIN KORVA_VEN.PARAMETROS V ON V.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
        " WHERE N.ID_NOTA_FISCAL IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 1)"
        " ORDER BY N.DATA_CRIACAO, N.SERIE, N.ESPECIE, N.NUMERO_DOCUMENTO"));
    d->Q_NFeSelecionada.setCachedUpdates(true);
    // USER is the Oracle session's own user, so the query has no parameter to bind.
    d->Q_UsuarioPreferencias.setSql(QStringLiteral(
        "SELECT UTILIZA_IMPRESSAO_EDOC, IMPRESSORA FROM KORVA.USUARIO_PREFERENCIAS WHERE USUARIO = USER"));
}

// Reads the settings of the company on the active query's current row, or of company 0 when that
// query is closed or empty, and hands them to the manager connection. A failure is shown in a
// dialog and goes no further, so the caller gets no exception and no result that tells it.
void TF_eDoc::configurarParametrosEDoc(const QString& cnpj)
{
    Private& p = *d;
    try {
        db::Query& ativa = retornaQueryAtiva();
        const double empresa = ativa.active() && !ativa.isEmpty() ? ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0;
        p.abreParametros(empresa);
        // Only the first missing setting is reported. It is thrown so that it takes the same way
        // to the dialog as a database error, before the connection is touched.
        const QStringList faltam = edoc::ConfiguracoesAusentes(p.Q_Parametros);
        if (!faltam.isEmpty())
            throw db::Error(faltam.first());
        // The given CNPJ goes into a copy used for the connection; Q_Parametros keeps the one read
        // for the company.
        edoc::ParametrosManager c = p.Q_Parametros;
        if (!cnpj.isEmpty())
            c.cnpj = cnpj;
        p.IdHTTP1.configura(c, edoc::Autenticacao::Cookie);
        p.delimitador = p.Q_Parametros.delimitador;
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.\r")
                                + QString::fromUtf8(e.what()),
                            caption());
    }
}

// Asks the manager for the certificate's expiry and writes the date and, if due, a warning. It
// reads Q_Parametros, the connection and the delimiter as configurarParametrosEDoc left them, so
// that method has to run first.
void TF_eDoc::VerificaVencimentoCertificado(const QString& tipo)
{
    Private& p = *d;
    p.lblInfoCertificado->clear();
    try {
        const edoc::ParametrosManager& par = p.Q_Parametros;
        // The values go encoded: a group, CNPJ or city with "&", "=" or blanks cannot add or
        // change a field of the query.
        auto cod = [](const QString& v) { return QString::fromLatin1(edoc::CodificaValor(v)); };
        QString caminho = QStringLiteral("/ManagerAPIWeb/") + tipo + QStringLiteral("/modo?GETVENCIMENTOCERTIFICADO");
        if (tipo == QLatin1String("nfse"))
            caminho += QStringLiteral("&nomecidade=") + cod(par.cidade);
        caminho += QStringLiteral("&Grupo=") + cod(par.grupo) + QStringLiteral("&CNPJ=") + cod(par.cnpj);
        QString retorno;
        try {
            retorno = p.IdHTTP1.get(caminho);
        } catch (const edoc::ErroManager& e) {
            // An empty reply is a valid answer here and leads to the "não encontrada" text below;
            // other manager errors go on to the outer handler and its dialog.
            if (e.tipo() != edoc::ErroManager::Tipo::Vazia)
                throw;
        }
        edoc::validaException(retorno, p.delimitador);
        if (retorno.trimmed().isEmpty()) {
            p.lblInfoCertificado->setText(QStringLiteral("Data de Validade do Certificado não encontrada!"));
            return;
        }
        const QString data = retorno.trimmed();
        p.lblInfoDataCertificado->setText(data);
        // Clears the red of an earlier check, since the style is set again only when there is a
        // warning.
        p.lblInfoDataCertificado->setStyleSheet(QString());
        // Oracle does the date arithmetic, and both sides are truncated to the day: a certificate
        // that ends today at 23:59 gives 0 at any hour of today, and one that ended yesterday
        // gives -1. Text that is not in this format raises an Oracle error, which ends in the
        // dialog.
        db::Query dias(QStringLiteral("SELECT TRUNC(TO_DATE(:data, 'DD/MM/YYYY HH24:MI:SS')) - TRUNC(SYSDATE) DIAS FROM dual"));
        dias.paramByName(QStringLiteral("data")).setAsString(data);
        dias.open();
        const qint64 restam = dias.fieldByName(QStringLiteral("DIAS")).asInteger();
        QString aviso;
        // The limit itself is outside the warning: with qtdDiasNotificacao at 30, 30 days left
        // show only the date and 29 show "Faltam 29 Dia(s)". The cases of 0 and below warn
        // whatever the setting is.
        if (restam > 0 && restam < par.qtdDiasNotificacao)
            aviso = QStringLiteral("Faltam %1 Dia(s) para vencer o Certificado Digital!").arg(restam);
        else if (restam == 0)
            aviso = QStringLiteral("O Certificado Digital Vence Hoje!");
        else if (restam < 0)
            aviso = QStringLiteral("O Certificado Digital expirou!");
        if (!aviso.isEmpty()) {
            p.lblInfoCertificado->setText(aviso);
            p.lblInfoDataCertificado->setStyleSheet(QStringLiteral("color: red;"));
        }
    } catch (const std::exception& e) {
        ui::dialogs().error(QStringLiteral("Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!\r")
                            + QString::fromUtf8(e.what()));
    }
}

// Sets the stand-by timer that refreshes the EPEC indicator. It opens the settings itself if
// nobody has, so it can be called before configurarParametrosEDoc. With the control off in the
// settings the timer is stopped even when habilitar is true.
void TF_eDoc::HabilitarControleContingenciaEPEC(bool habilitar)
{
    Private& p = *d;
    if (!p.parametrosAbertos) {
        db::Query& ativa = retornaQueryAtiva();
        p.abreParametros(ativa.active() && !ativa.isEmpty() ? ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0);
    }
    if (p.Q_Parametros.ativaControleEpec == 1) {
        // An interval of 0 would make the timer fire without pause, so the timer is stopped and
        // the user warned before the operation is aborted.
        if (p.Q_Parametros.controleEpecIntervalo == 0) {
            p.TimerStandBy->stop();
            ui::dialogs().warning(QStringLiteral("Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da "
                                                 "NFe. Por favor Verique!"));
            db::abort();
        }
        // The setting is in minutes and the timer takes milliseconds: 5 becomes 300000.
        p.TimerStandBy->setInterval(p.Q_Parametros.controleEpecIntervalo * 60000);
        if (habilitar)
            p.TimerStandBy->start();
        else
            p.TimerStandBy->stop();
    } else {
        p.TimerStandBy->stop();
    }
}

// A null permission counts as granted, through the NVL to 1, but a company with no row in the
// parameters is refused.
bool TF_eDoc::permiteContingenciaFSDA(double codigo_empresa)
{
    db::Query q(QStringLiteral("SELECT NVL(PERMITE_CONTIGENCIA_FSDA, 1) P FROM KORVA_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :e"));
    q.paramByName(QStringLiteral("e")).setAsFloat(codigo_empresa);
    q.open();
    return !q.isEmpty() && q.fieldByName(QStringLiteral("P")).asInteger() == 1;
}

// Marks a mode as disabled without removing it, so the positions that the other combo methods rely
// on stay the same. The mark is the value 1 in the item's data, which comboModoChange reads.
// Passing false for desabilitar does nothing: it does not take a mark away.
void TF_eDoc::desabilitarItemCombo(int indice, bool desabilitar)
{
    ui::ComboBox* combo = d->comboModo;
    if (!combo || d->vPermiteContigenciaFSDA || indice >= combo->count() || !desabilitar)
        return;
    // Without this test a second call would add the suffix again, as in "FS-DA (Desabilitado)
    // (Desabilitado)".
    if (combo->itemData(indice).toInt() == 1)
        return;   // marked already
    combo->setItemData(indice, 1);
    combo->setItemText(indice, combo->itemText(indice) + QStringLiteral(" (Desabilitado)"));
    // The tag holds the last allowed position. When the disabled item is the current one there is
    // none to go back to, and -1 makes comboModoChange fall back to position 0.
    if (combo->currentIndex() == indice)
        ui::setTag(combo, -1);
}

// Swaps the progress and document groups for the communication panel, or back, and sets the
// buttons to match. The groups and the panel are never left visible together.
void TF_eDoc::exibirAlertaComunicacao(bool exibir, const QString& mensagem)
{
    Private& p = *d;
    ui::Memo* m = p.MemoMensagemFalhaComunicacao;
    QFont f = m->font();
    // A text of 100 characters or more gets a small font and left alignment to fit the panel; one
    // of up to 99 is large, bold, centred and pushed down by two blank lines.
    if (mensagem.size() > 99) {
        m->setPlainText(mensagem);
        f.setPointSize(8);
        f.setBold(false);
        m->setProperty("alinhamento", int(Qt::AlignLeft));
    } else {
        m->setPlainText(QStringLiteral("\n\n") + mensagem);
        f.setPointSize(12);
        f.setBold(true);
        m->setProperty("alinhamento", int(Qt::AlignHCenter));
    }
    m->setFont(f);
    p.pnlStatusComunicacaoManager->setVisible(exibir);
    p.GroupBoxProgresso->setVisible(!exibir);
    p.GroupBoxEdoc->setVisible(!exibir);
    habilitaBotoesNFe(!exibir, exibir);
}

// Besides answering, this sets the panel: a reply without an expired certificate notice hides it,
// including an alert put there by an earlier failure.
bool TF_eDoc::verificaCertificadoVencido(const QString& retorno)
{
    const QString aviso = edoc::avisoCertificadoVencido(retorno);
    exibirAlertaComunicacao(!aviso.isEmpty(), aviso);
    return !aviso.isEmpty();
}

void TF_eDoc::consultarModoManager()
{
    try {
        // A CT-e manager in contingency is not asked the service status.
        edoc::PaginaEDoc* k = paginaAtiva();
        const QString modo = k ? k->modoManager() : QString();
        // The reply is not used: the request only proves that the manager answers, and a failure
        // throws into the handler below. When the page already gave a mode, this request is not
        // made.
        if (modo.isEmpty())
            d->IdHTTP1.get(QStringLiteral("/ManagerAPIWeb/nfe/modo"));
        exibirAlertaComunicacao(false, QString());
        // This runs inside the try, so a failure of the status refresh also brings back the panel
        // that was just hidden.
        if (modo.isEmpty() || modo == QLatin1String("NORMAL"))
            atualizarStatusFacade();
    } catch (const std::exception&) {
        d->FSemControle = true;
        exibirAlertaComunicacao(true, QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo."));
    }
}

bool TF_eDoc::VerificaBO(int id_nfe)
{
    // A bulletin's items are of the bulletin's order.
    db::Query q(QStringLiteral("SELECT COUNT(*) N FROM KORVA_MAT.NOTA_SAIDA NS"
                               "  JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV B ON B.SEQUENCIAL_PEDIDO = NS.SEQUENCIAL_PEDIDO"
                               "  JOIN KORVA_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I ON I.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV"
                               " WHERE NS.ID_NOTA_FISCAL = :id"));
    q.paramByName(QStringLiteral("id")).setAsInteger(id_nfe);
    q.open();
    // The joins multiply rows: a note whose order has two bulletins of three items each counts 6,
    // so only the comparison with zero has a meaning. COUNT returns a row even with no match,
    // which is why there is no test for an empty result.
    return q.fieldByName(QStringLiteral("N")).asInteger() > 0;
}

// Looks for titles still without a settlement date among the outgoing notes listed in
// KORVA.CLAUSULA_IN under key 9, which the caller fills beforehand. One open title is enough for
// false; an empty list, or notes with no titles, gives true.
bool TF_eDoc::titulosReceberBaixados()
{
    db::Query q(QStringLiteral("SELECT COUNT(*) N FROM KORVA_FIN.RELACIONAMENTO_TITULO_RECEBER R"
                               "  JOIN KORVA_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER"
                               " WHERE R.SEQUENCIAL_NOTA_SAIDA IN (SELECT NUMERO FROM KORVA.CLAUSULA_IN WHERE CHAVE = 9)"
                               "   AND T.DATA_BAIXA IS NULL"));
    q.open();
    return q.fieldByName(QStringLiteral("N")).asInteger() == 0;
}

QString TF_eDoc::impressoraEDocSelecionada()
{
    Private& p = *d;
    // Position 0 counts as no printer chosen, as does -1, so both give an empty name even with the
    // box checked.
    if (p.CheckUtilizaImpressaoEdoc->isChecked() && p.ComboBoxImpressoras->currentIndex() > 0)
        return p.ComboBoxImpressoras->currentText();
    return {};
}

void TF_eDoc::TimerAtualizaStatusTimer()
{
    d->btnAtualizaStatus->setEnabled(true);
    d->TimerAtualizaStatus->stop();
}

// Each tick passes on the mode chosen at that moment, so the indicator stops being refreshed while
// the combo is in a contingency mode.
void TF_eDoc::TimerStandByTimer()
{
    TrataIndicadoresContingencia(formaEmissaoSelecionada());
}

QString TF_eDoc::GetNomeDiretorioTemp()
{
    // The user's private folder: the PDFs written there carry customers' data.
    const QString pasta = PastaArquivosPrivados();
    // An empty result means there is no usable folder. The caller has to test for it, since a file
    // name joined to an empty path would land in the current directory.
    if (pasta.isEmpty() || !QFileInfo(pasta).isDir())
        return QString();
    // The path ends in a separator, so a file name can be appended directly.
    return QDir::toNativeSeparators(QDir(pasta).absolutePath() + u'/');
}
