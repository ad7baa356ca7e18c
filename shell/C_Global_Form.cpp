/*
 * Gives a window its tool bar and an exit that records the close attempt before closing.
 */
#include "shell/C_Global_Form.h"

TF_Global_Form::TF_Global_Form(QWidget* owner, const QString& name) : Form(owner, name)
{
    setCaption(QStringLiteral("<Inserir um Título>"));
    m_barra = MontaBarra(this);
}

TF_Global_Form::~TF_Global_Form() = default;

void TF_Global_Form::B_SairClick()
{
    m_fechamentoTentado = true;
    closeForm();
}
