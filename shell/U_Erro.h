#pragma once
// The module's error dialog. From DBSync on, Translate is the application's exception
// handler: it asks the database for the user's wording of the error, shows it, and keeps
// the exception's own text for support ("Copiar informações técnicas"). An error of the
// database's online accounting ("CTB_ONLINE" in the message) is not shown as a message:
// the accounting inconsistencies are recorded and listed instead.
#include "platform/ui/Form.h"

#include <QString>
#include <exception>
#include <memory>

namespace platform::ui { class Memo; class SpeedButton; class MenuItem; }

class TF_Erro : public platform::ui::Form {
public:
    explicit TF_Erro(QWidget* owner = nullptr);
    ~TF_Erro() override;

    // The exception handler. Never lets the database's failure to give a text hide the
    // error: the exception's own message is shown then. The accounting branch lets its
    // own database errors propagate (the firewall writes them to the log).
    void Translate(QObject* Sender, std::exception_ptr E);

    void SpeedButton1Click();              // closes with OK (also "Fechar")
    void Copiarinformaestcnicas1Click();   // puts TextoInformacoesTecnicas() on the clipboard

    // The support text: the message shown and the exception's own message, each under its
    // heading, every line ended by a line break.
    QString TextoInformacoesTecnicas() const;

    platform::ui::Memo* Memo1() const;
    const QString& sMensagemTecnica() const;

private:
    // detalheTecnico: what the failing layer kept beside its message (the transport's own
    // words), added to the technical information.
    void TraduzMensagem(const QString& mensagem, const QString& detalheTecnico = {});
    void ProcessaInconsistenciaContabil();

    struct Private;
    std::unique_ptr<Private> d;
};

// The user's text of an error message as korva.pkg_erro.mensagem_erro gives it, or the
// message itself when the database gives no text or cannot be asked.
QString MensagemErroUsuario(const QString& mensagemTecnica);

// True when the message is an error of the online accounting (case-sensitive).
bool ErroContabilizacaoOnline(const QString& mensagem);

// The instance created at start-up; nullptr before it and after LibExit.
extern TF_Erro* F_Erro;
