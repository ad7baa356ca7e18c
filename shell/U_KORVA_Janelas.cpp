// U_KORVA: audit log, permission checks and the window-state routines.
#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/PageControl.h"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSysInfo>
#include <QTextEdit>
#include <QWidget>

using namespace Qt::StringLiterals;
using platform::db::Query;
using platform::ui::classIdentity;
using platform::ui::isAnyClass;

QString NomeFormularioAtual;
bool FormularioCriado = false;
// Starts false, and GravaLogAuditoria writes nothing until other code sets it to true.
bool LogAuditoriaAtivo = false;

// ---------------------------------------------------------------- audit and permissions

void GravaLogAuditoria(const QString& Log, const QString& Acao, const QString& Formulario)
{
    // Recording goes on only when the setting reads as the number 0. A null setting, or text that
    // is not a number, leaves ok false and returns. This read stands outside the try block below,
    // so an error raised here does reach the caller.
    const QVariant ativa = LeConfiguracao(u"ativa_log_auditoria"_s);
    bool ok = false;
    const double valor = ativa.isNull() ? -1 : ativa.toString().toDouble(&ok);
    if (!ok || valor != 0)
        return;
    if (UsuarioAtual() == u"KORVA")
        return;   // the schema owner's own changes are not logged
    if (!LogAuditoriaAtivo)
        return;
    Query q;
    // Insert and commit travel as one PL/SQL block, so a single execSQL does both and no separate
    // commit follows.
    q.sql().add(u"BEGIN"_s);
    q.sql().add(u"  INSERT INTO KORVA.LOG_KORVA (USUARIO, DATA, FORM, ACTION, OBSERVACAO)"_s);
    q.sql().add(u"  VALUES (USER, sysdate, :form, :action, :log);"_s);
    q.sql().add(u"  COMMIT;"_s);
    q.sql().add(u"END;"_s);
    q.paramByName(u"form"_s).setAsString(Formulario);
    q.paramByName(u"action"_s).setAsString(Acao);
    q.paramByName(u"log"_s).setAsString(Log);
    try {
        q.execSQL();
    } catch (const platform::db::Error&) {
        // The audit row never stops the user's work.
    }
}

bool VerificaPermissao(const QString& Formulario, const QString& Acao)
{
    Q_UNUSED(Formulario);
    Q_UNUSED(Acao);
    return true;
}

void VerificaPermissaoManifestoCTe()
{
    Query q(u"Select nvl(cte_permitir_faturar,1) cte_permitir_faturar"_s u"  from korva_rh.funcionario"_s
            u" where username = TRIM(User) "_s);
    q.open();
    // An employee row with a null column counts as 1 through nvl and is allowed, while a user with
    // no row at all gets 0 and is refused.
    const qint64 permitido = q.isEmpty() ? 0 : q.field(0).asInteger();
    if (permitido != 0)
        return;
    platform::ui::dialogs().warning(
        u"O seu Usuário não tem Permissão para Manifestar um CTe (Cadastro de Funcionário aba \"Permissões\" "
        "sub-aba \"CTe\". Por Favor Verifique!"_s,
        platform::ui::captionWarning);
    // A refusal ends in abort() and not in a return value, so callers have no result to test.
    platform::db::abort();
}

// ---------------------------------------------------------------- window state

namespace {

// HabilitaControles keeps these two classes enabled and makes them read-only; other edits, such as
// a TMemo, are disabled instead.
const QStringList editaveisSomenteLeitura = {u"TEdit"_s, u"TDBEdit"_s};
const QStringList habilitaveis = {
    u"TButton"_s,        u"TBitBtn"_s,         u"TSpeedButton"_s,     u"TRadioGroup"_s,
    u"TCheckBox"_s,      u"TDBCheckBox"_s,     u"TcxRadioGroup"_s,    u"TcxDBRadioGroup"_s,
    u"TDateEdit"_s,      u"TcxDateEdit"_s,     u"TDBDateEdit"_s,      u"TcxDBDateEdit"_s,
    u"TDBLookupComboBox"_s, u"TcxDBLookupComboBox"_s, u"TDBCurrencyEdit"_s, u"TRxDBCalcEdit"_s,
    u"TcxGrid"_s,        u"TcxDBCheckBox"_s,
    // The data-aware radio groups and combo boxes: a locked container keeps none of its
    // fields open to change.
    u"TDBRadioGroup"_s,  u"TDBComboBox"_s};
// HabilitaEdicao enables these in mode 1 and disables them in every other mode.
const QStringList botoesEdicao = {u"TButton"_s,   u"TBitBtn"_s,     u"TSpeedButton"_s, u"TRadioGroup"_s,
                                  u"TCheckBox"_s, u"TDBCheckBox"_s, u"TcxRadioGroup"_s};
// Being listed here only routes a control to HabilitaEdicaoControle, which acts on it when
// classesEdicao holds its class as well.
const QStringList editoresPorControle = {u"TDateEdit"_s,        u"TcxDateEdit"_s,   u"TcxDBDateEdit"_s,
                                         u"TDBDateEdit"_s,      u"TDBLookupComboBox"_s,
                                         u"TcxDBCalcEdit"_s,    u"TDBComboBox"_s};
// The classes HabilitaEdicaoControle acts on, exactly (derived classes are left alone).
const QStringList classesEdicao = {u"TEdit"_s,        u"TDBEdit"_s,      u"TMemo"_s,       u"TDBMemo"_s,
                                   u"TcxDateEdit"_s,  u"TcxDBDateEdit"_s, u"TDBLookupComboBox"_s,
                                   u"TDBDateEdit"_s,  u"TcxDBCalcEdit"_s, u"TDBComboBox"_s, u"TcxDBMemo"_s};

// Any edit control (the VCL's TCustomEdit family): line edits, memos, rich edits.
bool ehEdit(const QWidget* w)
{
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w)
           || qobject_cast<const QTextEdit*>(w);
}

// The controls placed directly in a container, without Qt's own inner widgets
// (viewports, scroll bars).
std::vector<QWidget*> controles(const QWidget* container)
{
    // Only direct children are returned, so the routines that need deeper levels call themselves
    // again on each container.
    std::vector<QWidget*> r;
    for (QWidget* w : platform::ui::childControls(container))
        if (!w->objectName().startsWith(u"qt_"_s))
            r.push_back(w);
    return r;
}

QColor corMenu() { return QApplication::palette().color(QPalette::Window); }

// Known by its class identity, read once by the caller for all the lists it tests.
bool ehControleConhecido(const QWidget* w, const QString& classe)
{
    // A known control is a leaf for both walks: they never descend into it, so its inner parts are
    // not switched one by one. A new control class has to be put in one of these lists, or it will
    // be walked as a container.
    return ehEdit(w) || habilitaveis.contains(classe) || classesEdicao.contains(classe)
           || editoresPorControle.contains(classe) || classe == u"TcxDBRadioGroup";
}

} // namespace

void HabilitaControles(QWidget* Container, bool Habilita)
{
    for (QWidget* w : controles(Container)) {
        const QString classe = classIdentity(w);
        // An unknown control is walked as a container (one without controls ends there).
        if (!ehControleConhecido(w, classe))
            HabilitaControles(w, Habilita);
        // This test must come first. An edit named in the list could also pass ehEdit, and would
        // then be disabled instead of made read-only.
        if (editaveisSomenteLeitura.contains(classe))
            platform::ui::setReadOnly(w, !Habilita);
        else if (ehEdit(w) || habilitaveis.contains(classe))
            w->setEnabled(Habilita);
    }
}

// Mode 0 locks and mode 1 opens everything for editing. Any other value splits the two groups:
// with 2 the edits open, since HabilitaEdicaoControle tests only for non-zero, while the buttons
// are disabled because they need exactly 1.
void HabilitaEdicao(QWidget* Container, int Modo)
{
    for (QWidget* w : controles(Container)) {
        const QString classe = classIdentity(w);
        if (!ehControleConhecido(w, classe)) {
            // A container of several controls is walked; one holding a single control is not.
            if (controles(w).size() > 1)
                HabilitaEdicao(w, Modo);
            continue;
        }
        if (ehEdit(w) || editoresPorControle.contains(classe))
            HabilitaEdicaoControle(w, Modo);
        else if (botoesEdicao.contains(classe))
            w->setEnabled(Modo == 1);
        else if (classe == u"TcxDBRadioGroup" && Modo == 0)
            platform::ui::setReadOnly(w, true);
    }
}

void HabilitaEdicaoControle(QWidget* Controle, int Modo)
{
    // A null pointer or a class outside the list is ignored, so callers may pass any control
    // without checking it first.
    if (!Controle || !isAnyClass(Controle, classesEdicao))
        return;
    const QString classe = classIdentity(Controle);
    const bool memoDevExpress = classe == u"TcxDBMemo";
    const bool memo = classe == u"TMemo" || classe == u"TDBMemo";
    if (Modo != 0) {
        // Locking does not disable a control, but HabilitaControles may have done so. Lifting
        // read-only alone would then leave it unusable.
        if (!memoDevExpress)
            Controle->setEnabled(true);
        platform::ui::setReadOnly(Controle, false);
        if (!memoDevExpress)
            platform::ui::setTabStop(Controle, true);
        platform::ui::setBackground(Controle, Qt::white);
    } else {
        platform::ui::setReadOnly(Controle, true);
        // A locked TMemo or TDBMemo stays in the tab order, so the keyboard can still reach a long
        // text. The other classes are skipped by Tab while locked.
        platform::ui::setTabStop(Controle, memo);
        platform::ui::setBackground(Controle, corMenu());
    }
}

void HabilitaEdicaoCampo(QWidget* Controle, int Modo) { HabilitaEdicaoControle(Controle, Modo); }

// Null and a control that was never tagged both give 0, so 0 does not prove that a tag was set.
int TagDoControle(const QWidget* Controle) { return Controle ? Controle->property("Tag").toInt() : 0; }

void DefineTag(QWidget* Controle, int Tag)
{
    // The property name must match the one TagDoControle reads, letter case included.
    if (Controle)
        Controle->setProperty("Tag", Tag);
}

void OrganizaBotoesBarra(QWidget* Barra)
{
    const std::vector<QWidget*> lista = controles(Barra);
    int esquerda = 0;
    // The tag is the position in the bar. With tags 0, 1 and 2, widths 80, 60 and 70 and the
    // middle control hidden, the first goes to x = 0 and the last to x = 80. Tags must lie below
    // the number of controls to be found. Among equal tags only the first control is placed, and
    // untagged ones compete for position 0.
    for (int n = 0; n < static_cast<int>(lista.size()); ++n) {
        for (QWidget* w : lista) {
            if (TagDoControle(w) != n)
                continue;
            if (platform::ui::visibleFlag(w)) {
                w->move(esquerda, w->y());
                esquerda += w->width();
            }
            break;
        }
    }
}

void FocaControle(QWidget* Controle)
{
    if (!Controle)
        return;
    // The chain runs from the control up to, but not including, its window. A control that is
    // itself a window gives an empty chain and nothing happens.
    std::vector<QWidget*> cadeia;
    for (QWidget* w = Controle; w && !w->isWindow(); w = w->parentWidget())
        cadeia.push_back(w);
    // Walked from the outermost parent inwards, so each enclosing tab page is brought to the front
    // before anything inside it is asked to take the focus. The control itself comes last and so
    // ends up with the focus if it can take it.
    for (auto it = cadeia.rbegin(); it != cadeia.rend(); ++it) {
        QWidget* w = *it;
        if (auto* folha = dynamic_cast<platform::ui::TabSheet*>(w); folha && folha->pageControl())
            folha->pageControl()->setActivePage(folha);
        if (w->focusPolicy() != Qt::NoFocus && platform::ui::canFocus(w))
            platform::ui::focusControl(w);
    }
}

QString NomeEstacao()
{
    QString nome = qEnvironmentVariable("ClientName").trimmed();
    // A name under four characters is not accepted: "PC1" falls back to the machine's host name,
    // cut to 15 characters. A name from the environment is not cut.
    if (nome.isEmpty() || nome == u"Console" || nome == u"MS Sans Serif" || nome.size() < 4
        || nome.contains(u'?') || nome.contains(u'ÿ'))
        nome = QSysInfo::machineHostName().left(15);
    return nome.toUpper();
}
