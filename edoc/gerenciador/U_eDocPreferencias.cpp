// The user's printer preference for printing through the manager server
// (korva.usuario_preferencias of the login): read when the window shows, edited with
// "Utilizar Gerenciador eDoc" and the printer list, written once when it closes.
#include "edoc/gerenciador/U_eDocPrivate.h"

#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"

using namespace edoc::janela;

// Restores the check box and printer list from the user's saved row. An invalid value, NULL and 0
// all mean that the option is off.
void TF_eDoc::carregarPreferenciasImpressao()
{
    Private& p = *d;
    // Silences the check box while its state is restored; the click handler is then called
    // directly at the end, and only when the option is on.
    const QSignalBlocker bloqueio(p.CheckUtilizaImpressaoEdoc);
    p.ComboBoxImpressoras->clear();
    db::Connection& c = db::mainConnection();
    const QVariant usa = c.scalar(QStringLiteral("SELECT utiliza_impressao_edoc FROM korva.usuario_preferencias WHERE usuario = :1"),
                                  {UsuarioAtual().trimmed()});
    // Read before the test below, so the saved printer is still known if the user turns the option
    // on later.
    p.impressoraPreferida = c.scalar(QStringLiteral("SELECT impressora FROM korva.usuario_preferencias WHERE usuario = :1"),
                                     {UsuarioAtual().trimmed()}).toString();
    if (!usa.isValid() || usa.isNull() || usa.toInt() == 0) {
        p.CheckUtilizaImpressaoEdoc->setChecked(false);
        p.ComboBoxImpressoras->setVisible(false);
        return;
    }
    p.CheckUtilizaImpressaoEdoc->setChecked(true);
    CheckUtilizaImpressaoEdocClick();
}

void TF_eDoc::CheckUtilizaImpressaoEdocClick()
{
    Private& p = *d;
    if (p.CheckUtilizaImpressaoEdoc->isChecked()) {
        p.ComboBoxImpressoras->setVisible(true);
        // The printer list comes from the parameters, so they are opened first unless they already
        // are.
        if (!p.parametrosAbertos)
            p.abreParametros(0);
        carregarImpressorasEDoc(p.Q_Parametros.impressorasEdoc, p.impressoraPreferida);
    } else {
        p.ComboBoxImpressoras->clear();
        p.ComboBoxImpressoras->setVisible(false);
    }
}

void TF_eDoc::carregarImpressorasEDoc(const QString& lista, const QString& impressora)
{
    ui::ComboBox* c = d->ComboBoxImpressoras;
    c->clear();
    // The manager's own default first: the print requests read index 0 as "no printer named".
    c->addItem(QStringLiteral("Impressora Padrão eDoc"));
    // Blank parts are dropped. "A; ;B" gives the default at 0, A at 1 and B at 2.
    for (const QString& parte : lista.split(u';')) {
        const QString nome = parte.trimmed();
        if (!nome.isEmpty())
            c->addItem(nome);
    }
    const int i = impressora.trimmed().isEmpty() ? -1 : c->findText(impressora.trimmed());
    // A saved printer that is no longer listed gives -1 and falls back to the default at 0.
    c->setCurrentIndex(i > 0 ? i : 0);
}

// Keeps the choice in memory, so unticking and ticking the box again rebuilds the list with it.
// The default is kept as an empty name.
void TF_eDoc::ComboBoxImpressorasCloseUp()
{
    d->impressoraPreferida = d->ComboBoxImpressoras->currentIndex() > 0 ? d->ComboBoxImpressoras->currentText() : QString();
}

void TF_eDoc::gravarPreferenciasImpressao()
{
    Private& p = *d;
    const bool usa = p.CheckUtilizaImpressaoEdoc->isChecked();
    // A name is saved only when the option is on and a named printer is chosen; otherwise the
    // column becomes NULL.
    const QString impressora = usa && p.ComboBoxImpressoras->currentIndex() > 0 ? p.ComboBoxImpressoras->currentText() : QString();
    db::Connection& c = db::mainConnection();
    const QString usuario = UsuarioAtual().trimmed();
    const int existe = c.scalar(QStringLiteral("SELECT COUNT(*) FROM korva.usuario_preferencias WHERE usuario = :1"), {usuario}).toInt();
    // Inserts the user's first row or updates the existing one. Each block carries its own COMMIT,
    // which also ends any transaction already open on the main connection.
    if (existe == 0)
        c.execute(QStringLiteral("BEGIN INSERT INTO korva.usuario_preferencias (usuario, utiliza_impressao_edoc, impressora)"
                                 " VALUES (:1, :2, :3); COMMIT; END;"),
                  {usuario, usa ? 1 : 0, impressora.isEmpty() ? QVariant() : QVariant(impressora)});
    else
        c.execute(QStringLiteral("BEGIN UPDATE korva.usuario_preferencias SET utiliza_impressao_edoc = :2, impressora = :3"
                                 " WHERE usuario = :1; COMMIT; END;"),
                  {usuario, usa ? 1 : 0, impressora.isEmpty() ? QVariant() : QVariant(impressora)});
}

// Saves the preferences from the controls, then empties the progress log.
void TF_eDoc::FormClose()
{
    gravarPreferenciasImpressao();
    d->RichProgresso->clearLines();
}
