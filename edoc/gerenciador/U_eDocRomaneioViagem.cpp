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

// The trip of the first CT-e carrying an NF-e of the load list that has one.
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
        const edoc::PaginaEDoc::Lista viagem = listaDoTipo(*this, QStringLiteral("cte"), QStringLiteral("viagem"));
        if (p.v_sequencial_romaneio_viagem != 0 && viagem.aba && p.PageControl1->activePage() != viagem.aba)
            viagem.aba->setTabVisible(false);
        return;
    }
    p.v_id_viagem_romaneio = int(q.fieldByName(QStringLiteral("ID_CTE_VIAGEM")).asInteger());
    p.v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TF_eDoc::habilitaEdoc_Nfe_Cte(int sequencial_romaneio)
{
    // The CT-e page's trip list takes the load's CT-e, beside the load list.
    if (edoc::PaginaEDoc* cte = pagina(QStringLiteral("cte")))
        cte->carregaListaRomaneio(sequencial_romaneio, 0);
}

void TF_eDoc::configurarAbaAtiva()
{
    Private& p = *d;
    ui::TabSheet* a = p.PageControl1->activePage();
    if (const edoc::PaginaEDoc::Lista viagem = listaDoTipo(*this, QStringLiteral("cte"), QStringLiteral("viagem")); viagem.aba && a == viagem.aba) {
        if (p.v_sequencial_romaneio_viagem != 0)
            habilitaEdoc_Nfe_Cte(p.v_sequencial_romaneio_viagem);
        db::Query& ctes = *viagem.dados;
        if (!ctes.active() || ctes.isEmpty())
            return;
        for (ui::SpeedButton* b : {p.btnPreview, p.btnExporta, p.btnInutiliza})
            b->setVisible(true);
        for (ui::SpeedButton* b : {p.btnComprovante, p.btnTermoCompromisso, p.btnEncerra, p.BtnCertificados})
            b->setVisible(false);
        p.btnDocumentos->setVisible(bool(abreDocumentosTransporte));
        p.LblDanfeDacte->setText(QStringLiteral("DACTE"));
        p.ordenaBotoesImpressao(false);
        configurarParametrosEDoc(ctes.fieldByName(QStringLiteral("CNPJ")).asString());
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
        if (edoc::PaginaEDoc* nfe = pagina(QStringLiteral("nfe"))) {
            nfe->carregarModos();
            nfe->atualizarStatus();
        }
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
