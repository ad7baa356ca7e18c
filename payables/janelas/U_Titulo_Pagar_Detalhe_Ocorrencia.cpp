/*
 * Edits one occurrence of a payable title and, in a separate window, shows an observation handed
 * to it. The editor works straight on the title's Q_HistoricoOcorrencia, so the title editor must
 * outlive it. Showing the window sets the date and empties the complement; leaving the kind's
 * edit, or picking a kind in the search, runs DBEdit1Exit, which checks the user's right and
 * prepares the complement. Text that changes in the complement edit passes through
 * AdrockMaskEdit1Change into COMPLEMENTO, whether typed or set by code.
 */
#include "payables/janelas/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "payables/ApoioJanelas.h"

#include "payables/janelas/U_Titulo_Pagar.h"
#include "payables/janelas/U_Titulo_Pagar_Detalhe.h"
#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/U_KORVA.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

using namespace platform;
namespace ui = platform::ui;
using platform::db::Field;

namespace {
using payables::apoio::conexao;
using payables::apoio::kBranco;
const QColor kMenu(0xF0, 0xF0, 0xF0);      // clMenu
using payables::apoio::kCinza;
} // namespace

// The complement edit is the one input here without a data source; its text reaches the record
// only through AdrockMaskEdit1Change.
struct TF_Titulo_Pagar_Detalhe_Ocorrencia::Private {
    ui::DBDateEdit* AdrockDBDateTimeEdit1 = nullptr;   // DATA
    ui::DBEdit* DBEdit1 = nullptr;                     // ID_OCORRENCIA_PAGAR
    ui::SpeedButton* b_ocorrencia = nullptr;
    ui::DBText* DBText3 = nullptr;                     // DESCRICAO_OCORRENCIA
    ui::DBMemo* DBMemo1 = nullptr;                     // OBSERVACAO
    ui::MaskEdit* AdrockMaskEdit1 = nullptr;           // "Complemento", copied into COMPLEMENTO
};

struct TF_Titulo_Pagar_Ocorrencia::Private {
    ui::Memo* mObservacao = nullptr;
};

TF_Titulo_Pagar_Detalhe_Ocorrencia::TF_Titulo_Pagar_Detalhe_Ocorrencia(QWidget* owner, TF_Titulo_Pagar_Detalhe& titulo)
    : TF_DetailGrid2(owner, QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia")), m_titulo(titulo), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Detalhes Ocorrências"));
    db::DataSource* ds = &titulo.DS_HistoricoOcorrencia();
    auto* f = new QFormLayout;
    Cliente()->layout()->addItem(f);
    d->AdrockDBDateTimeEdit1 = new ui::DBDateEdit(Cliente(), QStringLiteral("AdrockDBDateTimeEdit1"));
    d->AdrockDBDateTimeEdit1->setDataSource(ds);
    d->AdrockDBDateTimeEdit1->setDataField(QStringLiteral("DATA"));
    f->addRow(QStringLiteral("Data"), d->AdrockDBDateTimeEdit1);
    d->DBEdit1 = new ui::DBEdit(Cliente(), QStringLiteral("DBEdit1"));
    d->DBEdit1->setDataSource(ds);
    d->DBEdit1->setDataField(QStringLiteral("ID_OCORRENCIA_PAGAR"));
    d->b_ocorrencia = new ui::SpeedButton(Cliente(), QStringLiteral("b_ocorrencia"), QStringLiteral("..."));
    d->DBText3 = new ui::DBText(Cliente(), QStringLiteral("DBText3"));
    d->DBText3->setDataSource(ds);
    d->DBText3->setDataField(QStringLiteral("DESCRICAO_OCORRENCIA"));
    auto* l = new QHBoxLayout;
    l->addWidget(d->DBEdit1);
    l->addWidget(d->b_ocorrencia);
    l->addWidget(d->DBText3);
    f->addRow(QStringLiteral("Ocorrência"), l);
    d->AdrockMaskEdit1 = new ui::MaskEdit(Cliente(), QStringLiteral("AdrockMaskEdit1"));
    f->addRow(QStringLiteral("Complemento"), d->AdrockMaskEdit1);
    d->DBMemo1 = new ui::DBMemo(Cliente(), QStringLiteral("DBMemo1"));
    d->DBMemo1->setDataSource(ds);
    d->DBMemo1->setDataField(QStringLiteral("OBSERVACAO"));
    d->DBMemo1->setMaxLength(1024);
    f->addRow(QStringLiteral("Observação"), d->DBMemo1);

    AoClicar(d->b_ocorrencia, this, [this] { b_ocorrenciaClick(); });
    d->DBEdit1->OnKeyDown = [this](int& k, Qt::KeyboardModifiers) {
        // F3 opens the search only while its button is enabled; setting the key to 0 marks it as
        // used, so it is not handled further.
        if (k == Qt::Key_F3 && d->b_ocorrencia->isEnabled()) {
            k = 0;
            b_ocorrenciaClick();
        }
    };
    d->DBEdit1->OnExit = [this] { DBEdit1Exit(); };
    // textChanged also fires for text set by code, which is how the title numbers that DBEdit1Exit
    // puts in the edit reach COMPLEMENTO.
    connect(d->AdrockMaskEdit1, &QLineEdit::textChanged, this, [this] { AdrockMaskEdit1Change(); });
    OnShow = [this] { FormShowOcorrencia(); };
    // Drops whatever connections the button already had to this form before adding its own.
    // B_NovoClickOcorrencia calls B_NovoClick itself, so an earlier connection left in place would
    // start a new record twice.
    disconnect(B_Novo(), nullptr, this, nullptr);
    AoClicar(B_Novo(), this, [this] { B_NovoClickOcorrencia(); });
    // Comes last, when the controls exist and the handlers are set.
    finishCreate();
}

TF_Titulo_Pagar_Detalhe_Ocorrencia::~TF_Titulo_Pagar_Detalhe_Ocorrencia()
{
    // Runs in this destructor, while the private data is still there for anything the closing
    // calls back.
    runDestroy();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::FormShowOcorrencia()
{
    setFirstTabField(d->AdrockDBDateTimeEdit1);
    TF_DetailGrid2::FormShow();
    db::Query& h = m_titulo.Q_HistoricoOcorrencia();
    // The date is set only on a row being inserted or edited; a row that is just looked at keeps
    // the date it has.
    if (h.isEditing()) h.fieldByName(QStringLiteral("DATA")).setValue(DataHoraServidor().date().startOfDay());
    d->AdrockDBDateTimeEdit1->setEnabled(false);
    {
        // Without the blocker, clearing the edit would fire AdrockMaskEdit1Change, which would put
        // the row into editing and empty its stored complement merely because the window was
        // shown.
        const QSignalBlocker calado(d->AdrockMaskEdit1);
        d->AdrockMaskEdit1->setEditMask(QString());
        d->AdrockMaskEdit1->clear();
    }
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::B_NovoClickOcorrencia()
{
    // The focus moves first, so the control that had it is left before B_NovoClick starts the new
    // record.
    if (d->DBEdit1->isEnabled()) ui::focusControl(d->DBEdit1);
    B_NovoClick();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::b_ocorrenciaClick()
{
    // Offers only the kinds the user has the right to, filtered by the words typed. Nothing
    // happens if the search window does not exist.
    if (!F_PesquisaGlobal) return;
    F_PesquisaGlobal->Query().setSql(QStringLiteral(
        "SELECT descricao \"Descrição\", id_ocorrencia_pagar \"Código\" FROM korva_fin.ocorrencia_pagar"
        " WHERE UPPER(descricao) LIKE UPPER(:WordSearch)"
        " AND korva_fin.pkg_ocorrencia_pagar.permissao_usuario(id_ocorrencia_pagar) = 1 ORDER BY descricao"));
    // Column 2 is the code; the description in column 1 is only there to be read and searched.
    F_PesquisaGlobal->setResultField(2);
    F_PesquisaGlobal->setWordSearch(true);
    const QVariant r = F_PesquisaGlobal->Open();
    if (!r.isValid() || db::isNull(r)) return;
    db::Query& h = m_titulo.Q_HistoricoOcorrencia();
    if (!h.isEditing()) h.edit();
    h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).setValue(r);
    d->DBEdit1->refresh();
    // Setting the field by code does not leave the edit, so the check is called by hand and a
    // picked kind goes through the same rules as a typed one.
    DBEdit1Exit();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::DBEdit1Exit()
{
    db::Query& h = m_titulo.Q_HistoricoOcorrencia();
    // A row that is only being read is neither checked nor changed.
    if (!h.isEditing()) return;
    db::Query k;
    k.setSql(QStringLiteral("SELECT descricao, complemento, tipo_complemento, campo_modificacao,"
                            " korva_fin.pkg_ocorrencia_pagar.permissao_usuario(id_ocorrencia_pagar) permissao"
                            " FROM korva_fin.ocorrencia_pagar WHERE id_ocorrencia_pagar = :ID"));
    k.paramByName(QStringLiteral("ID")).setValue(h.fieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR")).value());
    k.open();
    Field& complemento = h.fieldByName(QStringLiteral("COMPLEMENTO"));
    auto trava = [this](const QColor& cor) {
        d->AdrockMaskEdit1->setEnabled(false);
        ui::setBackground(d->AdrockMaskEdit1, cor);
    };
    auto poeTexto = [this](const QString& texto) { d->AdrockMaskEdit1->setText(texto); };
    if (!k.isEmpty()) {
        complemento.editMask.clear();
        const QString descricao = k.fieldByName(QStringLiteral("DESCRICAO")).asString();
        // Without the right, the focus returns to the kind and the abort stops everything below,
        // so the complement and the description are not updated for that kind.
        if (k.fieldByName(QStringLiteral("PERMISSAO")).asFloat() == 0) {
            ui::dialogs().error(QStringLiteral("Operação não permitida! Usuário: \"%1\", não tem permissão na oocorrencia a pagar: \"%2\".  Por favor, verifique!")
                                    .arg(UsuarioAtual(), descricao));
            ui::focusControl(d->DBEdit1);
            db::abort();
        }
        // A kind that takes no complement gets "." in the field itself, and the edit is locked in
        // the menu colour.
        if (k.fieldByName(QStringLiteral("COMPLEMENTO")).asFloat() != 1) {
            complemento.setAsString(QStringLiteral("."));
            trava(kMenu);
        } else {
            d->AdrockMaskEdit1->setEnabled(true);
            ui::setBackground(d->AdrockMaskEdit1, kBranco);
            const QString tipo = k.fieldByName(QStringLiteral("TIPO_COMPLEMENTO")).asString();
            if (tipo == QLatin1String("D")) {
                d->AdrockMaskEdit1->setEditMask(QStringLiteral("!99/99/0000;0;"));
            } else if (tipo == QLatin1String("C")) {
                d->AdrockMaskEdit1->setEditMask(QString());
                // For a text complement, U proposes the title's number and R its bank number, both
                // still editable; G puts "." and locks the edit in grey. Any other value leaves
                // the text as it is.
                const QString campo = k.fieldByName(QStringLiteral("CAMPO_MODIFICACAO")).asString();
                db::Query& t = m_titulo.Lista().Q_TituloPagar();
                if (campo == QLatin1String("U")) poeTexto(t.fieldByName(QStringLiteral("NUMERO_TITULO")).asString());
                else if (campo == QLatin1String("R")) poeTexto(t.fieldByName(QStringLiteral("NUMERO_TITULO_BANCO")).asString());
                else if (campo == QLatin1String("G")) {
                    poeTexto(QStringLiteral("."));
                    trava(kCinza);
                }
            } else if (tipo == QLatin1String("V")) {
                complemento.setAsString(QStringLiteral("."));
                d->AdrockMaskEdit1->setEnabled(false);
            } else {
                d->AdrockMaskEdit1->setEditMask(QString());
            }
        }
    }
    // A code that is not found gives no message: it only empties the description, and the
    // complement stays as it was.
    h.fieldByName(QStringLiteral("DESCRICAO_OCORRENCIA")).setValue(k.isEmpty() ? QVariant() : k.fieldByName(QStringLiteral("DESCRICAO")).value());
    d->DBText3->refresh();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::AdrockMaskEdit1Change()
{
    db::Query& h = m_titulo.Q_HistoricoOcorrencia();
    if (!h.active()) return;
    // The date mask saves no literals: the complement of a date is its digits ("10032026");
    // an empty mask counts as no text.
    const QString valor = d->AdrockMaskEdit1->value().trimmed();
    // Without a mask the text is kept exactly as typed, outer spaces included, unless it consists
    // of spaces alone, which counts as empty. With a mask the trimmed value is used.
    const QString texto = valor.isEmpty() ? QString() : d->AdrockMaskEdit1->inputMask().isEmpty() ? d->AdrockMaskEdit1->text() : valor;
    if (!h.isEditing()) h.edit();
    Field& c = h.fieldByName(QStringLiteral("COMPLEMENTO"));
    // Written only when it differs, so the same text does not set the field again.
    if (c.asString() != texto) c.setAsString(texto);
}

TF_Titulo_Pagar_Ocorrencia::TF_Titulo_Pagar_Ocorrencia(QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_Titulo_Pagar_Ocorrencia")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Observação"));
    d->mObservacao = new ui::Memo(Cliente(), QStringLiteral("mObservacao"));
    d->mObservacao->setReadOnly(true);
    Cliente()->layout()->addWidget(d->mObservacao);
    d->mObservacao->clear();
    finishCreate();
}

TF_Titulo_Pagar_Ocorrencia::~TF_Titulo_Pagar_Ocorrencia()
{
    runDestroy();
}

void TF_Titulo_Pagar_Detalhe_Ocorrencia::focaOcorrencia()
{
    // The test comes first because the edit may be disabled or not on screen when the title editor
    // asks for the focus.
    if (ui::canFocus(d->DBEdit1)) ui::focusControl(d->DBEdit1);
}

void TF_Titulo_Pagar_Ocorrencia::mostraObservacao(const QString& observacao)
{
    // Replaces the earlier text, so one window can serve several observations; as plain text,
    // signs such as < are shown as they are.
    d->mObservacao->setPlainText(observacao);
}
