#include "boletos/U_Detalhe_Banco_Cheque.h"

#include "boletos/U_Banco.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"

#include <QFormLayout>
#include <QLayout>

using namespace platform;
namespace ui = platform::ui;

namespace {
db::DataSource* fonteBanco() { return F_Banco ? &F_Banco->DS_Banco : nullptr; }
} // namespace

TF_Detalhe_Banco_Cheque::TF_Detalhe_Banco_Cheque(QWidget* owner, const QString& name, const QString& caption, const QString& campoLinha,
                                                 const QString& campoColuna, bool focaLinha)
    : TF_Single_Form(owner, name), m_focaLinha(focaLinha)
{
    setCaption(caption);
    m_painel = new QWidget(Cliente());
    new QFormLayout(m_painel);
    Cliente()->layout()->addWidget(m_painel);
    SpinLinha = novoEdit(QStringLiteral("SpinLinha"), QStringLiteral("Linha"), campoLinha);
    SpinColuna = novoEdit(QStringLiteral("SpinColuna"), QStringLiteral("Coluna"), campoColuna);
    OnShow = [this] { FormShowCheque(); };
}

TF_Detalhe_Banco_Cheque::~TF_Detalhe_Banco_Cheque() = default;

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
    if (m_focaLinha) ui::focusControl(SpinLinha);
}

void TF_Detalhe_Banco_Cheque::B_SairClick()
{
    // A number being typed reaches the record before the dialog closes.
    ui::runPendingExit(*this, true);
    TF_Single_Form::B_SairClick();
}

TF_Detalhe_Banco_Cheque_Valores::TF_Detalhe_Banco_Cheque_Valores(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Valores"), QStringLiteral("Detalhes do Valor..."),
                              QStringLiteral("LINHA_VALOR"), QStringLiteral("COLUNA_VALOR"))
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Extenso::TF_Detalhe_Banco_Cheque_Extenso(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso"), QStringLiteral("Detalhes do Extenso 1..."),
                              QStringLiteral("LINHA_EXTENSO1"), QStringLiteral("COLUNA_EXTENSO1"))
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Extenso2::TF_Detalhe_Banco_Cheque_Extenso2(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso2"), QStringLiteral("Detalhes do Extenso 2..."),
                              QStringLiteral("LINHA_EXTENSO2"), QStringLiteral("COLUNA_EXTENSO2"))
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Nominal::TF_Detalhe_Banco_Cheque_Nominal(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Nominal"), QStringLiteral("Detalhes do Nominal..."),
                              QStringLiteral("LINHA_NOMINAL"), QStringLiteral("COLUNA_NOMINAL"))
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Data::TF_Detalhe_Banco_Cheque_Data(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Data"), QStringLiteral("Detalhes da Cidade e Data..."),
                              QStringLiteral("LINHA_DATA"), QStringLiteral("COLUNA_DATA"))
{
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Ano::TF_Detalhe_Banco_Cheque_Ano(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Ano"), QStringLiteral("Detalhes do Ano..."),
                              QStringLiteral("LINHA_ANO"), QStringLiteral("COLUNA_ANO"))
{
    Q_QtdCaracteres.setSql(QStringLiteral("SELECT 4 CODIGO, '4 - AAAA' DESCRICAO FROM DUAL UNION ALL SELECT 2, '2 - AA' FROM DUAL"));
    cbQtdCaracteres = new ui::DBLookupComboBox(m_painel, QStringLiteral("cbQtdCaracteres"));
    cbQtdCaracteres->setDataSource(fonteBanco());
    cbQtdCaracteres->setDataField(QStringLiteral("ANO_QUANTIDADE_CASAS"));
    cbQtdCaracteres->setListSource(&DS_QtdCaracteres);
    cbQtdCaracteres->setKeyField(QStringLiteral("CODIGO"));
    cbQtdCaracteres->setListField(QStringLiteral("DESCRICAO"));
    static_cast<QFormLayout*>(m_painel->layout())->addRow(QStringLiteral("Qtd. Caracteres"), cbQtdCaracteres);
    OnShow = [this] {
        Q_QtdCaracteres.close();
        Q_QtdCaracteres.open();
        cbQtdCaracteres->reload();
        FormShowCheque();
    };
    finishCreate();
}

TF_Detalhe_Banco_Cheque_Ano::~TF_Detalhe_Banco_Cheque_Ano() = default;

TF_Detalhe_Banco_Cheque_Vencimento::TF_Detalhe_Banco_Cheque_Vencimento(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Vencimento"), QStringLiteral("Detalhes Vencimento"),
                              QStringLiteral("LINHA_VENCIMENTO"), QStringLiteral("COLUNA_VENCIMENTO"), false)
{
    DBEditDescricao = novoEdit(QStringLiteral("DBEditDescricao"), QStringLiteral("Descrição"), QStringLiteral("DESCRICAO_VENCIMENTO"));
    finishCreate();
}
