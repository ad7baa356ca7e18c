/*
 * Builds the small dialogs that edit where one field of a cheque prints. A constant gives each
 * dialog its name, caption and two column names, and the base constructor turns them into line and
 * column edits bound to the bank form's data source. The subclasses add their own controls and
 * then call finishCreate(), which is why the base constructor does not call it. The bank form
 * should exist when a dialog is built, because the data source is taken from it at that moment.
 */
#include "boletos/U_Detalhe_Banco_Cheque.h"

#include "boletos/U_Banco.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"

#include <QFormLayout>
#include <QLayout>

using namespace platform;
namespace ui = platform::ui;

// The dialog of each field of the cheque: its name, caption and the bank's columns.
struct PosicaoCheque {
    // The pointers refer to string literals, so they stay valid for the whole run.
    const char* nome;
    const char* titulo;
    const char* linha;
    const char* coluna;
};

namespace {
// Without the global bank form the edits get a null source.
db::DataSource* fonteBanco() { return F_Banco ? &F_Banco->DS_Banco() : nullptr; }

constexpr PosicaoCheque kValor{"F_Detalhe_Banco_Cheque_Valores", "Detalhes do Valor...", "LINHA_VALOR", "COLUNA_VALOR"};
constexpr PosicaoCheque kExtenso{"F_Detalhe_Banco_Cheque_Extenso", "Detalhes do Extenso 1...", "LINHA_EXTENSO1", "COLUNA_EXTENSO1"};
constexpr PosicaoCheque kExtenso2{"F_Detalhe_Banco_Cheque_Extenso2", "Detalhes do Extenso 2...", "LINHA_EXTENSO2", "COLUNA_EXTENSO2"};
constexpr PosicaoCheque kNominal{"F_Detalhe_Banco_Cheque_Nominal", "Detalhes do Nominal...", "LINHA_NOMINAL", "COLUNA_NOMINAL"};
constexpr PosicaoCheque kData{"F_Detalhe_Banco_Cheque_Data", "Detalhes da Cidade e Data...", "LINHA_DATA", "COLUNA_DATA"};
constexpr PosicaoCheque kAno{"F_Detalhe_Banco_Cheque_Ano", "Detalhes do Ano...", "LINHA_ANO", "COLUNA_ANO"};
constexpr PosicaoCheque kVencimento{"F_Detalhe_Banco_Cheque_Vencimento", "Detalhes Vencimento", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO"};
} // namespace

struct TF_Detalhe_Banco_Cheque::Private {
    ui::DBEdit* SpinLinha = nullptr;
    ui::DBEdit* SpinColuna = nullptr;
    // The year's dialog.
    db::Query Q_QtdCaracteres;
    // Takes the address of the query declared just above, which must stay before it: members are
    // built in declaration order and destroyed in reverse.
    db::DataSource DS_QtdCaracteres{&Q_QtdCaracteres};
    ui::DBLookupComboBox* cbQtdCaracteres = nullptr;
    // The due date's dialog.
    ui::DBEdit* DBEditDescricao = nullptr;   // DESCRICAO_VENCIMENTO
};

// The position entry is read only during construction, while focaLinha is kept because
// FormShowCheque needs it at each show.
TF_Detalhe_Banco_Cheque::TF_Detalhe_Banco_Cheque(QWidget* owner, const PosicaoCheque& posicao, bool focaLinha)
    : TF_Single_Form(owner, QString::fromLatin1(posicao.nome)), d(std::make_unique<Private>()), m_focaLinha(focaLinha)
{
    setCaption(QString::fromUtf8(posicao.titulo));
    m_painel = new QWidget(Cliente());
    // The layout installs itself on the panel through its parent argument. novoEdit casts the
    // panel's layout back to QFormLayout, so it must stay of this type.
    new QFormLayout(m_painel);
    Cliente()->layout()->addWidget(m_painel);
    d->SpinLinha = novoEdit(QStringLiteral("SpinLinha"), QStringLiteral("Linha"), QString::fromLatin1(posicao.linha));
    d->SpinColuna = novoEdit(QStringLiteral("SpinColuna"), QStringLiteral("Coluna"), QString::fromLatin1(posicao.coluna));
    // A subclass may replace this handler, as the year dialog does.
    OnShow = [this] { FormShowCheque(); };
}

// Defined here, where Private is a complete type, because unique_ptr needs that to delete it.
TF_Detalhe_Banco_Cheque::~TF_Detalhe_Banco_Cheque() = default;

// Adds one labelled row at the bottom of the panel, so the order of the calls is the order on
// screen. The panel owns the returned edit.
ui::DBEdit* TF_Detalhe_Banco_Cheque::novoEdit(const QString& nome, const QString& rotulo, const QString& campo)
{
    auto* e = new ui::DBEdit(m_painel, nome);
    e->setDataSource(fonteBanco());
    e->setDataField(campo);
    static_cast<QFormLayout*>(m_painel->layout())->addRow(rotulo, e);
    return e;
}

void TF_Detalhe_Banco_Cheque::FormShowCheque()
{
    FormShow();
    // Runs after the base show handling, so that handling does not take the focus away again.
    if (m_focaLinha) ui::focusControl(d->SpinLinha);
}

void TF_Detalhe_Banco_Cheque::B_SairClick()
{
    // A number being typed reaches the record before the dialog closes.
    ui::runPendingExit(*this, true);
    TF_Single_Form::B_SairClick();
}

TF_Detalhe_Banco_Cheque_Valores::TF_Detalhe_Banco_Cheque_Valores(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, kValor)
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Extenso::TF_Detalhe_Banco_Cheque_Extenso(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, kExtenso)
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Extenso2::TF_Detalhe_Banco_Cheque_Extenso2(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, kExtenso2)
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Nominal::TF_Detalhe_Banco_Cheque_Nominal(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, kNominal)
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Data::TF_Detalhe_Banco_Cheque_Data(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, kData)
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Ano::TF_Detalhe_Banco_Cheque_Ano(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, kAno)
{
    // The list is made from DUAL and needs no table. CODIGO is the key kept in
    // ANO_QUANTIDADE_CASAS, so choosing '2 - AA' stores 2.
    d->Q_QtdCaracteres.setSql(QStringLiteral("SELECT 4 CODIGO, '4 - AAAA' DESCRICAO FROM DUAL UNION ALL SELECT 2, '2 - AA' FROM DUAL"));
    d->cbQtdCaracteres = new ui::DBLookupComboBox(m_painel, QStringLiteral("cbQtdCaracteres"));
    d->cbQtdCaracteres->setDataSource(fonteBanco());
    d->cbQtdCaracteres->setDataField(QStringLiteral("ANO_QUANTIDADE_CASAS"));
    d->cbQtdCaracteres->setListSource(&d->DS_QtdCaracteres);
    d->cbQtdCaracteres->setKeyField(QStringLiteral("CODIGO"));
    d->cbQtdCaracteres->setListField(QStringLiteral("DESCRICAO"));
    static_cast<QFormLayout*>(m_painel->layout())->addRow(QStringLiteral("Qtd. Caracteres"), d->cbQtdCaracteres);
    // This replaces the handler set by the base constructor, so it has to call FormShowCheque()
    // itself. The list is loaded first, so that the combo has its rows when the form appears.
    OnShow = [this] {
        d->Q_QtdCaracteres.close();
        d->Q_QtdCaracteres.open();
        d->cbQtdCaracteres->reload();
        FormShowCheque();
    };
    finishCreate();
}

// Passes false for focaLinha, so this dialog does not move the focus to the line edit.
TF_Detalhe_Banco_Cheque_Vencimento::TF_Detalhe_Banco_Cheque_Vencimento(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, kVencimento, false)
{
    d->DBEditDescricao = novoEdit(QStringLiteral("DBEditDescricao"), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO_VENCIMENTO"));
    finishCreate();
}
