// A load list's trip beside it: the CT-e issued for the load list's NF-e put the trip page
// next to the load list, and moving between the pages sets the manager up for the page shown
// (its connection, modes, status and buttons).
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "edoc/gerenciador/PaginaEDoc.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Firewall.h"

using namespace edoc::janela;

namespace {

// The closed CT-e that carry the load list's NF-e, with their trip.
const QString kSqlViagemCteNfeRomaneio = QStringLiteral(
    "SELECT /*9038*/ C.ID_CTE, C.CODIGO_EMPRESA, NVL(C.ESPECIE, 'CTe') ESPECIE, C.SERIE, C.NUMERO_DOCUMENTO, C.DATA_EMISSAO, C.CHAVE_ACESSO,"
    "       C.SITUACAO, SUBSTR(KORVA_FIS.PKG_CTE.DESCRICAO_SITUACAO(C.SITUACAO), 1, 100) SITUACAO_CTE,"
    "       NVL(C.FORMA_EMISSAO, 1) FORMA_EMISSAO, SUBSTR(KORVA_NFE.DESCRICAO_FORMA_EMISSAO(NVL(C.FORMA_EMISSAO, 1)), 1, 100) MODO,"
    "       C.VALOR_PRESTACAO_SERVICO_TOTAL, C.VALOR_TOTAL_CARGA, R.NOME REMETENTE, D.NOME DESTINATARIO,"
    "       KORVA.SO_NUMERO(E.CGC) CNPJ, S.NUMERO_AVERBACAO, S.SITUACAO_AVERBACAO,"
    "       CASE WHEN C.SITUACAO IN ('P', 'D') AND NVL(K.DOCUMENTO_MANUAL, 0) = 0 THEN 1 ELSE 0 END SEL,"
    "       NVL((SELECT MIN(VP.ID_CTE_VIAGEM) FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP WHERE VP.ID_CTE = C.ID_CTE), C.ID_CTE_VIAGEM)"
    "       ID_CTE_VIAGEM"
    "  FROM KORVA_FIS.CTE C"
    "  LEFT JOIN KORVA_FIS.CATEGORIA_CTE K ON K.ID_CATEGORIA_CTE = C.ID_CATEGORIA_CTE"
    "  LEFT JOIN KORVA_FIS.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA"
    "  LEFT JOIN KORVA_VEN.ENTIDADE R ON R.ID_ENTIDADE = C.ID_ENTIDADE_REMETENTE"
    "  LEFT JOIN KORVA_VEN.ENTIDADE D ON D.ID_ENTIDADE = C.ID_ENTIDADE_DESTINATARIO"
    "  LEFT JOIN KORVA_FIS.CTE_SEGURO S ON S.ID_CTE_SEGURO = (SELECT MIN(S2.ID_CTE_SEGURO) FROM KORVA_FIS.CTE_SEGURO S2"
    "       WHERE S2.ID_CTE = C.ID_CTE AND S2.RESPONSAVEL_SEGURO = 4)"
    " WHERE NVL(C.FECHADO, 0) = 1 AND C.ID_CTE IN (SELECT DC.ID_CTE FROM KORVA_FIS.CTE_DOCUMENTO DC"
    "        JOIN KORVA_NFE.NOTA_FISCAL N ON N.CHAVE_ACESSO = DC.NFE_CHAVE_ACESSO"
    "        JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    "       WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)"
    " ORDER BY 3, C.SERIE, C.NUMERO_DOCUMENTO");

// The trip of the first such CT-e that has one.
const QString kSqlVerificaFatNFeCTeRomaneio = QStringLiteral(
    "SELECT MIN(NVL((SELECT MIN(VP.ID_CTE_VIAGEM) FROM KORVA_FIS.CTE_VIAGEM_PEDIDO VP WHERE VP.ID_CTE = C.ID_CTE), C.ID_CTE_VIAGEM))"
    "       ID_CTE_VIAGEM"
    "  FROM KORVA_FIS.CTE C JOIN KORVA_FIS.CTE_DOCUMENTO DC ON DC.ID_CTE = C.ID_CTE"
    "  JOIN KORVA_NFE.NOTA_FISCAL N ON N.CHAVE_ACESSO = DC.NFE_CHAVE_ACESSO"
    "  JOIN KORVA_MAT.NOTA_SAIDA NS ON NS.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"
    " WHERE NS.SEQUENCIAL_ROMANEIO = :sequencial_romaneio");

} // namespace

void TF_eDoc::ligaViagemRomaneio()
{
    Private& p = *d;
    // Moving to another load list's row shows that load's trip and manifests; the program's
    // own walks over the rows (controls disabled) are no move.
    p.Q_Romaneio.afterScroll = [this](db::Dataset& q) {
        if (!q.controlsDisabled() && d->TabSheetRomaneio->tabVisible())
            ui::firewall([&] { Q_RomaneioAfterScroll(); });
    };
    p.PageControl1->OnChange = [this] { ui::firewall([&] { configurarAbaAtiva(); }); };
}

void TF_eDoc::Q_RomaneioAfterScroll()
{
    Private& p = *d;
    if (!p.Q_Romaneio.active() || p.Q_Romaneio.isEmpty())
        return;
    const int romaneio = int(p.Q_Romaneio.fieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO")).asInteger());
    if (romaneio == p.v_sequencial_romaneio_selecionado)
        return;
    p.v_sequencial_romaneio_selecionado = romaneio;
    verificarViagemRomaneio(romaneio);
    verificaMDFeRomaneioViagem(romaneio, 0);
}

void TF_eDoc::verificarViagemRomaneio(int sequencial_romaneio)
{
    Private& p = *d;
    db::Query q(kSqlVerificaFatNFeCTeRomaneio);
    q.paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    q.open();
    if (q.isEmpty() || q.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).isNull()) {
        // Another load without trip: the trip page of the previous one goes away.
        if (p.v_sequencial_romaneio_viagem != 0 && p.PageControl1->activePage() != p.TabSheetViagem)
            p.TabSheetViagem->setTabVisible(false);
        return;
    }
    p.v_id_viagem_romaneio = int(q.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger());
    p.v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TF_eDoc::habilitaEdoc_Nfe_Cte(int sequencial_romaneio)
{
    Private& p = *d;
    p.Q_Viagem.close();
    p.Q_Viagem.setSql(kSqlViagemCteNfeRomaneio);
    p.Q_Viagem.paramByName(QStringLiteral("sequencial_romaneio")).setAsInteger(sequencial_romaneio);
    p.Q_Viagem.disableControls();
    p.Q_Viagem.open();
    p.Q_Viagem.enableControls();
    Q_CteAfterOpen(p.Q_Viagem);
    if (!p.Q_Viagem.isEmpty())
        p.TabSheetViagem->setTabVisible(true);
}

void TF_eDoc::configurarAbaAtiva()
{
    Private& p = *d;
    ui::TabSheet* a = p.PageControl1->activePage();
    if (a == p.TabSheetViagem) {
        if (p.v_sequencial_romaneio_viagem != 0)
            habilitaEdoc_Nfe_Cte(p.v_sequencial_romaneio_viagem);
        if (!p.Q_Viagem.active() || p.Q_Viagem.isEmpty())
            return;
        for (ui::SpeedButton* b : {p.btnPreview, p.btnExporta, p.btnInutiliza})
            b->setVisible(true);
        for (ui::SpeedButton* b : {p.btnComprovante, p.btnTermoCompromisso, p.btnEncerra, p.BtnCertificados})
            b->setVisible(false);
        p.btnDocumentos->setVisible(bool(abreDocumentosTransporte));
        p.LblDanfeDacte->setText(QStringLiteral("DACTE"));
        p.ordenaBotoesImpressao(false);
        configurarParametrosEDoc(p.Q_Viagem.fieldByName(QStringLiteral("CNPJ")).asString());
        if (edoc::PaginaEDoc* cte = pagina(QStringLiteral("cte"))) {
            cte->carregarModos();
            cte->atualizarStatus();
        }
    } else if (a == p.TabSheetRomaneio) {
        for (ui::SpeedButton* b : {p.btnComprovante, p.btnPreview, p.btnExporta, p.btnInutiliza})
            b->setVisible(true);
        for (ui::SpeedButton* b : {p.btnEncerra, p.BtnCertificados})
            b->setVisible(false);
        aplicaBotoesExibicao();
        p.LblDanfeDacte->setText(QStringLiteral("DANFE"));
        p.ordenaBotoesImpressao(false);
        configurarParametrosEDoc();
        carregarModosNFe();
        consultarStatusServico();
    } else if (edoc::PaginaEDoc* mdfe = pagina(QStringLiteral("mdfe")); mdfe && a == mdfe->lista().aba) {
        // The manifests of the load or trip beside it: the manager is set up for their
        // issuer, with the MDF-e's reasons, modes and service status.
        mdfe->montaPagina();
        db::Query& manifestos = *mdfe->lista().dados;
        manifestos.close();
        manifestos.open();
        Q_MDFeAfterOpen(manifestos);
        for (ui::SpeedButton* b : {p.btnEncerra, p.btnExporta, p.btnPreview})
            b->setVisible(true);
        for (ui::SpeedButton* b : {p.btnComprovante, p.btnDocumentos, p.btnTermoCompromisso, p.btnInutiliza, p.BtnCertificados})
            b->setVisible(false);
        p.LblDanfeDacte->setText(QStringLiteral("DAMDFE"));
        p.ordenaBotoesImpressao(false);
        if (manifestos.isEmpty())
            return;
        manifestos.first();
        configurarParametrosEDoc(manifestos.fieldByName(QStringLiteral("EMITENTE_CNPJ")).asString());
        carregarMotivosContingencia(p.Q_Parametros.motivosContingencia);
        mdfe->carregarModos();
        mdfe->atualizarStatus();
    }
}

void TF_eDoc::Q_CteAfterOpen(db::Dataset& q)
{
    for (const char* c : {"VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_TOTAL_CARGA"})
        if (db::Field* f = q.findField(QString::fromLatin1(c)))
            f->displayFormat = QStringLiteral("#,0.00");
}
