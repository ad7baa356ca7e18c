// Emission modes the kinds share: the status reply in the status group and the mode combo,
// the mode change's reply, FS-DA disabled by the commercial parameter, the contingency reason,
// the EPEC indicator, and the result line of a document.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/ui/Dialogs.h"

using namespace edoc::janela;
using platform::ui::ResultColor;

// Puts the manager's reply on the status labels and moves the combo to the mode it reports. It
// returns the mode as the manager wrote it, not the combo's name for it.
QString TF_eDoc::validarStatus(const QString& retorno)
{
    Private& p = *d;
    const edoc::StatusManager st = edoc::lerStatusManager(retorno);
    p.lblAmbiente->setText(st.ambiente);
    const QString item = edoc::modoDoStatus(st.modo);
    // The positions are fixed: 0 Normal, 1 FS-DA, 2 either SVC, 3 EPEC. Items must be loaded in
    // that order, as comboModoCloseUp and formaEmissaoSelecionada also count on position 1. A mode
    // not listed here leaves the combo where it was.
    if (item == QLatin1String("Normal"))
        p.comboModo->setCurrentIndex(0);
    else if (item == QLatin1String("FS-DA"))
        p.comboModo->setCurrentIndex(1);
    else if (item == QLatin1String("SVC-AN") || item == QLatin1String("SVC-RS"))
        p.comboModo->setCurrentIndex(2);
    else if (item == QLatin1String("EPEC"))
        p.comboModo->setCurrentIndex(3);
    p.GroupBoxMotivoContingencia->setVisible(p.comboModo->currentIndex() != 0);
    p.lblScan->setText(st.scan);
    p.lblSefaz->setText(st.normal);
    // Recorded after the combo has moved: this is the position comboModoCloseUp restores when the
    // user refuses a change.
    p.comboModo->setProperty("indiceConfirmado", p.comboModo->currentIndex());
    return st.modo;
}

void TF_eDoc::validarModo(const QString& retorno)
{
    // Only what follows the first delimiter is logged: with "|" as delimiter, "1|Modo alterado"
    // logs "Modo alterado". A reply without the delimiter is logged whole.
    const qsizetype p = retorno.indexOf(d->delimitador);
    exibirLog((p < 0 ? retorno : retorno.mid(p + d->delimitador.size())).trimmed());
}

void TF_eDoc::comboModoChange()
{
    ui::ComboBox* c = d->comboModo;
    if (d->vPermiteContigenciaFSDA)
        return;
    // A marked item sends the combo back to the last allowed position kept in the tag: with tag 2,
    // choosing the disabled item 1 returns to 2, and with tag -1 it returns to 0.
    if (c->itemData(c->currentIndex()).toInt() == 1)
        c->setCurrentIndex(ui::tag(c) >= 0 ? int(ui::tag(c)) : 0);
    else
        ui::setTag(c, c->currentIndex());
}

void TF_eDoc::comboModoCloseUp()
{
    Private& p = *d;
    if (!d->vPermiteContigenciaFSDA && !paginaMDFeAtiva() && p.comboModo->currentIndex() == 1) {
        p.comboModo->setCurrentIndex(0);
        ui::dialogs().warning(QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais."));
        return;
    }
    // Before any status or confirmed change there is no recorded position, and 0, the normal mode,
    // is taken.
    const int anterior = p.comboModo->property("indiceConfirmado").isValid() ? p.comboModo->property("indiceConfirmado").toInt() : 0;
    if (ui::dialogs().confirm(QStringLiteral("Deseja realmente mudar o Modo de Transmissão?"), ui::Buttons::YesNo)
        == ui::ModalResult::Yes) {
        alterarModoFacade();
    } else {
        // The server keeps its mode: so does the combo, or the next send would record a
        // mode the manager never took.
        p.comboModo->setCurrentIndex(anterior);
    }
    // Read again from the combo instead of reusing the chosen index, so it holds whatever position
    // the combo has after the change or the refusal.
    p.comboModo->setProperty("indiceConfirmado", p.comboModo->currentIndex());
}

TFormaEmissao TF_eDoc::formaEmissaoSelecionada()
{
    ui::ComboBox* c = d->comboModo;
    TFormaEmissao f;
    const QString texto = c->currentText();
    // FS-DA is found by position because desabilitarItemCombo may have added a suffix to its text.
    // The two SVC modes share position 2 in validarStatus, so only the text can tell code 6 from
    // 7. With no match the form keeps its default values.
    if (c->currentIndex() == 1) {
        f.codigo = 5;
        f.descricao = QStringLiteral("FS-DA");
    } else if (texto == QLatin1String("SVC-AN")) {
        f.codigo = 6;
        f.descricao = texto;
    } else if (texto == QLatin1String("SVC-RS")) {
        f.codigo = 7;
        f.descricao = texto;
    } else if (texto == QLatin1String("EPEC")) {
        f.codigo = 4;
        f.descricao = texto;
    }
    return f;
}

QString TF_eDoc::motivoContingenciaSelecionado()
{
    return d->ComboBoxMotivoContingencia->currentText();
}

void TF_eDoc::carregarMotivosContingencia(const QString& lista)
{
    ui::ComboBox* c = d->ComboBoxMotivoContingencia;
    c->clear();
    // Blank pieces are dropped: "Falha; ;Manutenção" gives two items.
    for (const QString& motivo : lista.split(u';'))
        if (!motivo.trimmed().isEmpty())
            c->addItem(motivo.trimmed());
    // Adding items to an empty combo selects the first one; clearing the selection makes the user
    // choose a reason.
    c->setCurrentIndex(-1);
}

void TF_eDoc::TrataIndicadoresContingencia(const TFormaEmissao& forma)
{
    Private& p = *d;
    if (!p.parametrosAbertos) {
        db::Query& ativa = retornaQueryAtiva();
        p.abreParametros(ativa.active() && !ativa.isEmpty() ? ativa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asFloat() : 0);
    }
    // Outside normal emission, or with the control off, the method leaves the panel as it stands
    // instead of hiding it.
    if (forma.codigo != 1 || p.Q_Parametros.ativaControleEpec != 1)
        return;
    qint64 pendentes = 0;
    // The error is held so that the label and the panel are first brought to 0 pending and hidden;
    // otherwise an old count would stay on screen. It is thrown again at the end.
    std::exception_ptr erro;
    try {
        // Positions 21 and 22 of the access key carry the document model, and 55 is the NF-e.
        // Emission form 4 is the code formaEmissaoSelecionada gives to EPEC.
        db::Query q(QStringLiteral("SELECT COUNT(*) N FROM KORVA_NFE.NOTA_FISCAL WHERE SUBSTR(CHAVE_ACESSO, 21, 2) = '55'"
                                   " AND CHAVE_ACESSO IS NOT NULL AND SITUACAO = 'P' AND FORMA_EMISSAO = '4' AND CODIGO_EMPRESA = :e"));
        q.paramByName(QStringLiteral("e")).setAsFloat(p.Q_Parametros.empresa);
        q.open();
        pendentes = q.fieldByName(QStringLiteral("N")).asInteger();
    } catch (...) {
        erro = std::current_exception();
    }
    p.lblTextoDocumentosPendentes->setText(
        QStringLiteral("Documentos em Contingência não Autorizados: %s (Transmitir)").replace(QStringLiteral("%s"), QString::number(pendentes)));
    p.pnlAlerta->setVisible(pendentes > 0);
    p.pnlAlerta->setEnabled(pendentes > 0);
    if (erro)
        std::rethrow_exception(erro);
}

void TF_eDoc::exibirRetornoDocumento(const TRetornoManager& r, const QString& rotulo)
{
    const QString base = rotulo + QStringLiteral(": ") + r.numero_documento + QStringLiteral(" : ");
    const QString comCodigo = base + QStringLiteral("Código ") + r.codigoRetorno.trimmed() + QStringLiteral("  ") + r.descricaoRetorno;
    const QStringList contingencia{QStringLiteral("FS-DA"), QStringLiteral("DPEC"), QStringLiteral("SCAN"), QStringLiteral("EPEC")};
    // The order of the tests matters: situation "P" in a contingency form is an expected state and
    // goes green without a code, while "P" in another form falls to the next test and goes red
    // with its code. "C" is green in any form, "A" reaches the last branch, and situations not
    // named here go black.
    if ((r.situacao == QLatin1String("P") && contingencia.contains(r.descricaoFormaEmissao)) || r.situacao == QLatin1String("C"))
        exibirLog(base + r.descricaoRetorno, ResultColor::Green);
    else if (r.situacao == QLatin1String("P") || r.situacao == QLatin1String("D") || r.situacao == QLatin1String("G"))
        exibirLog(comCodigo, ResultColor::Red);
    else if (r.situacao != QLatin1String("A"))
        exibirLog(comCodigo, ResultColor::Black);
    else
        exibirLog(base + r.descricaoRetorno, ResultColor::Green);
}
