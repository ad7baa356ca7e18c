/*
 * Builds the error window and decides what becomes of an exception. Translate takes the
 * exception's text and goes one of two ways: TraduzMensagem stores the technical text, asks the
 * database for the user's wording and blocks in a modal window, while
 * ProcessaInconsistenciaContabil records, lists and then empties the accounting inconsistencies.
 * The technical text stays in the window after it closes, until the next message replaces it.
 */
#include "shell/U_Erro.h"

#include "shell/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QMenu>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TF_Erro* F_Erro = nullptr;

namespace {

// The message is bound as :1 instead of being pasted in, so quotes inside an error text cannot
// break the statement.
const QString sqlMensagemErro = QStringLiteral("select korva.pkg_erro.mensagem_erro(:1) mensagem from dual");
// The pieces are joined without line breaks: the leading spaces of the second piece are what keeps
// BEGIN apart from the package name.
const QString sqlGravaInconsistencia =
    QStringLiteral("BEGIN") + QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;")
    + QStringLiteral("END;");
// Both steps travel in one block, so when the procedure raises an error the DELETE does not run.
const QString sqlZeraInconsistencia =
    QStringLiteral("BEGIN") + QStringLiteral("  KORVA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
    + QStringLiteral("  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;");

// Runs a block that returns no rows. Errors pass to the caller, which
// ProcessaInconsistenciaContabil relies on to keep the first failure.
void executaComando(const QString& sql)
{
    platform::db::Query q;
    q.sql().add(sql);
    q.execSQL();
}

} // namespace

// The controls are created with the window as owner, so these plain pointers are not deleted here.
struct TF_Erro::Private {
    platform::ui::Label* Image1 = nullptr;
    platform::ui::Label* Image2 = nullptr;
    platform::ui::Memo* Memo1 = nullptr;
    platform::ui::SpeedButton* SpeedButton1 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    platform::ui::MenuItem* Copiarinformaestcnicas1 = nullptr;
    platform::ui::MenuItem* Fechar1 = nullptr;
    QString sMensagemTecnica;
};

TF_Erro::TF_Erro(QWidget* owner) : Form(owner, QStringLiteral("F_Erro")), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    // A white window with its title bar and caption: a message box without a frame is
    // easy to miss behind the window that raised it.
    setCaption(QStringLiteral("Mensagem"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    resize(460, 210);

    d->Image1 = new Label(this, QStringLiteral("Image1"));   // background picture
    d->Image2 = new Label(this, QStringLiteral("Image2"));
    d->Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(48, 48));
    d->Image2->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    d->Memo1 = new Memo(this, QStringLiteral("Memo1"));
    d->Memo1->setReadOnly(true);
    d->Memo1->setFrameShape(QFrame::NoFrame);
    QPalette memoPal = d->Memo1->palette();
    memoPal.setColor(QPalette::Text, QColor(0, 0, 128));   // navy
    memoPal.setColor(QPalette::Base, Qt::white);
    d->Memo1->setPalette(memoPal);
    // Without this policy the memo would show its own edit menu and never emit
    // customContextMenuRequested, which opens PopupMenu1 below.
    d->Memo1->setContextMenuPolicy(Qt::CustomContextMenu);

    d->SpeedButton1 = new SpeedButton(this, QStringLiteral("SpeedButton1"), QStringLiteral("&OK"));
    d->SpeedButton1->setCursor(Qt::PointingHandCursor);

    d->PopupMenu1 = new QMenu(this);
    d->PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    d->Copiarinformaestcnicas1 = new MenuItem(this, QStringLiteral("Copiarinformaestcnicas1"),
                                              QStringLiteral("Copiar informações técnicas"));
    d->Fechar1 = new MenuItem(this, QStringLiteral("Fechar1"), QStringLiteral("Fechar"),
                              QKeySequence(Qt::Key_Return));
    d->PopupMenu1->addAction(d->Copiarinformaestcnicas1);
    d->PopupMenu1->addAction(d->Fechar1);
    // The action is added to the window too: inside a closed popup menu alone, its Return shortcut
    // would not fire.
    addAction(d->Fechar1);

    auto* corpo = new QHBoxLayout;
    corpo->addWidget(d->Image2);
    corpo->addWidget(d->Memo1, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addStretch(1);
    rodape->addWidget(d->SpeedButton1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(d->Image1);
    layout->addLayout(corpo, 1);
    layout->addLayout(rodape);
    // No picture is set, so the label is hidden and takes no room in the layout.
    d->Image1->hide();

    // Qt does not support exceptions leaving a slot, so each handler that does work runs inside
    // firewall.
    connect(d->SpeedButton1, &QToolButton::clicked, this, [this] { firewall([&] { SpeedButton1Click(); }); });
    connect(d->Fechar1, &QAction::triggered, this, [this] { firewall([&] { SpeedButton1Click(); }); });
    connect(d->Copiarinformaestcnicas1, &QAction::triggered, this,
            [this] { firewall([&] { Copiarinformaestcnicas1Click(); }); });
    connect(d->Memo1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { d->PopupMenu1->popup(d->Memo1->mapToGlobal(at)); });

    // Centres on the free area of the current screen at every showing. With 1920 x 1040 free at
    // the origin and the window at 460 x 210, (959, 519) minus (229, 104) puts it at (730, 415).
    OnShow = [this] {
        if (const QScreen* s = screen())
            move(s->availableGeometry().center() - rect().center());
    };
    finishCreate();
}

TF_Erro::~TF_Erro()
{
    if (F_Erro == this)
        F_Erro = nullptr;
}

platform::ui::Memo* TF_Erro::Memo1() const { return d->Memo1; }
const QString& TF_Erro::sMensagemTecnica() const { return d->sMensagemTecnica; }

bool ErroContabilizacaoOnline(const QString& mensagem)
{
    return mensagem.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive);
}

QString MensagemErroUsuario(const QString& mensagemTecnica)
{
    QString texto;
    try {
        platform::db::Query q;
        q.sql().add(sqlMensagemErro);
        q.param(0).setAsString(mensagemTecnica);
        q.open();
        if (!q.isEmpty())
            texto = q.fieldByName(QStringLiteral("MENSAGEM")).asString();
    } catch (const std::exception&) {
        // The database cannot be asked (connection lost, package missing): the message
        // itself is better than an empty dialog or a second error.
        texto.clear();
    }
    // No row, a null, a blank text and a failed query all end here with the technical message.
    // Trimming serves the test only; a real text is returned with its spaces.
    return texto.trimmed().isEmpty() ? mensagemTecnica : texto;
}

void TF_Erro::Translate(QObject* /*Sender*/, std::exception_ptr E)
{
    // The accounting branch leaves sMensagemTecnica and the memo as the previous error set them.
    const QString mensagem = platform::ui::exceptionMessage(E);
    if (ErroContabilizacaoOnline(mensagem))
        ProcessaInconsistenciaContabil();
    else
        TraduzMensagem(mensagem, platform::ui::nestedExceptionDetails(E));
}

void TF_Erro::TraduzMensagem(const QString& mensagem, const QString& detalheTecnico)
{
    // Stored before showModal, which returns only when the window closes: the copy command is used
    // while it is still open. Only the message goes to the database, without the detail.
    d->sMensagemTecnica = detalheTecnico.isEmpty() ? mensagem : mensagem + QLatin1Char('\n') + detalheTecnico;
    d->Memo1->setPlainText(MensagemErroUsuario(mensagem));
    showModal();
}

void TF_Erro::ProcessaInconsistenciaContabil()
{
    // Outside the try: when recording fails, the error leaves at once, with no window created and
    // nothing emptied.
    executaComando(sqlGravaInconsistencia);
    // Holds the first failure. A later failure of the emptying is reported only when there was
    // none before it.
    std::exception_ptr falha;
    try {
        F_ProcessarContabilizacaoInconsistencia = new TF_ProcessarContabilizacaoInconsistencia(nullptr);
        platform::db::Query& q = F_ProcessarContabilizacaoInconsistencia->Q_Inconsistencia();
        // Closing first makes open read the rows just recorded, even if the query was already
        // open.
        q.close();
        q.open();
        if (!q.isEmpty())
            F_ProcessarContabilizacaoInconsistencia->showModal();
    } catch (...) {
        falha = std::current_exception();
    }
    // Whatever happened above, the list is emptied for the next time.
    delete F_ProcessarContabilizacaoInconsistencia;
    F_ProcessarContabilizacaoInconsistencia = nullptr;
    try {
        executaComando(sqlZeraInconsistencia);
    } catch (...) {
        if (!falha)
            falha = std::current_exception();
    }
    // Rethrown last, so that the window is gone and the emptying has been tried before the error
    // travels on.
    if (falha)
        std::rethrow_exception(falha);
}

void TF_Erro::SpeedButton1Click()
{
    // The result ends a modal run; a window shown without one has to be hidden here.
    setModalResult(platform::ui::ModalResult::Ok);
    if (!runningModal())
        hide();
}

QString TF_Erro::TextoInformacoesTecnicas() const
{
    const QString quebra = QStringLiteral("\n");
    return QStringLiteral("****** Mensagem Exibida ******") + quebra + d->Memo1->toPlainText() + quebra + quebra
        + QStringLiteral("****** Mensagem Técnica ******") + quebra + d->sMensagemTecnica + quebra;
}

void TF_Erro::Copiarinformaestcnicas1Click()
{
    QGuiApplication::clipboard()->setText(TextoInformacoesTecnicas());
}
