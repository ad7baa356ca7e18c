// "Certificados": the transit guide or sanitary certificate of each authorised NF-e of the
// selection, through the dialog the printing library hands the window at start-up.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;

// Reads from the row the selection stands on and leaves it at the end, so a caller that needs the
// rows again must rewind. The refused numbers are gathered first, so one warning names them all
// before the abort.
void TF_eDoc::verificaSelecaoAutorizada(db::Query& selecao)
{
    QStringList recusadas;
    int linhas = 0;
    for (; !selecao.eof(); selecao.next()) {
        ++linhas;
        const QString situacao = selecao.fieldByName(QStringLiteral("SITUACAO")).asString();
        // An emission form other than 1 counts as contingency, which lets "D" and "P" through.
        // With form 1, "P" is refused and "A" still passes.
        const bool contingencia = selecao.fieldByName(QStringLiteral("FORMA_EMISSAO")).asInteger() != 1;
        if (situacao == u"A" || ((situacao == u"D" || situacao == u"P") && contingencia))
            continue;
        recusadas << selecao.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString();
    }
    if (!recusadas.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Não é permitido a impressão dos Documentos da(s) nota(s) ") + recusadas.join(u',')
                              + QStringLiteral(" pois somente é permitido a impressão de Documentos de notas fiscais"
                                               " Autorizadas ou Emitidas em Contingência! "));
        db::abort();
    }
    // Reached with nothing refused, so zero here means the walk met no row at all.
    if (linhas == 0) {
        ui::dialogs().warning(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "));
        db::abort();
    }
}

void TF_eDoc::exibeBotaoCertificados()
{
    Private& p = *d;
    // The query has to be open and non-empty before the fields below are read; && stops at the
    // first false term.
    const bool nfe = p.PageControl1->activePage() == p.TabSheetNFe && p.Q_NFe.active() && !p.Q_NFe.isEmpty();
    p.BtnCertificados->setVisible(bool(abreCertificado) && nfe
                                  && p.Q_NFe.fieldByName(QStringLiteral("ORIGEM")).asString() == u"A"
                                  && p.Q_NFe.fieldByName(QStringLiteral("SITUACAO")).asString() == u"A");
}

void TF_eDoc::BtnCertificadosClick()
{
    if (!abreCertificado)
        return;
    db::Query& selecao = selecionarNFe();
    verificaSelecaoAutorizada(selecao);
    std::vector<NotaCertificado> notas;
    // The check left the cursor at the end, hence first(). The rows are copied out before a dialog
    // opens, so the calls below do not depend on the query's position.
    for (selecao.first(); !selecao.eof(); selecao.next())
        notas.push_back({selecao.fieldByName(QStringLiteral("SEQUENCIAL_NOTA")).asFloat(),
                         int(selecao.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger()),
                         selecao.fieldByName(QStringLiteral("CIDADE")).asString(),
                         selecao.fieldByName(QStringLiteral("NOME_EMPRESA")).asString()});
    for (const NotaCertificado& n : notas)
        abreCertificado(n);
}
