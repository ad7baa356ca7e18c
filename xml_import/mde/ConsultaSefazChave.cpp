/*
 * Checks the access key of the invoice in the editor against SEFAZ and leaves the outcome in the
 * editor's ErroChaveAcessoSefaz: "N" for no objection, else a text such as the situation returned.
 * ConsultaChaveAcessoSefaz looks the key up; when the service returns no row it can call
 * SincronizaSefaz, which sends a request to the manager and may look up again. A flag kept in the
 * editor ends that exchange after one round. Both routines stop TimerSefaz for their work and
 * restart it on leaving.
 */
#include "xml_import/mde/ConsultaSefazChave.h"

#include "incoming_invoice/AbasNotaEntrada.h"
#include "incoming_invoice/U_Nota_Entrada_Detalhe_Novo.h"

#include "connectors/WS_MDE.h"
#include "shell/CamposRegistro.h"
#include "shell/C_Comum.h"
#include "shell/Rotinas.h"

#include "platform/db/Field.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QThread>
#include <QTimer>

using namespace platform;
using registro::texto;

namespace {

const QString NaoLocalizada = QStringLiteral("NÃO LOCALIZADA");

} // namespace

// The length is tested first, so left(43) and right(1) split the key into its body and its check
// digit. The range test admits ASCII digits alone; QChar::isDigit would also accept digits of
// other scripts.
bool ChaveAcessoBemFormada(const QString& chave)
{
    if (chave.size() != 44)
        return false;
    for (QChar c : chave)
        if (c < u'0' || c > u'9')
            return false;
    return DigitoModulo11(chave.left(43), 9) == chave.right(1);
}

// Quotes are doubled so the text stays one literal: ab'c gives chave = 'ab''c'.
QString CondicaoChave(const QString& chave)
{
    QString k = chave;
    k.replace(u'\'', QStringLiteral("''"));
    return QStringLiteral("chave = '") + k + u'\'';
}

void ConsultaSefazChave::Registra() { RegistraAbaUmaVez<ConsultaSefazChave>(); }

ConsultaSefazChave* ConsultaSefazChave::DoEditor(const TF_Nota_Entrada_Detalhe_Novo& e) { return AbasPorEditor<ConsultaSefazChave>::Do(e); }

ConsultaSefazChave::ConsultaSefazChave(TF_Nota_Entrada_Detalhe_Novo& e) : m_e(e)
{
    using namespace platform::ui;
    AbasPorEditor<ConsultaSefazChave>::Entra(e, this);
    QWidget* painel = e.component<platform::ui::Panel>("PnConsultaChaveAcesso");
    auto* l = qobject_cast<QHBoxLayout*>(painel->layout());
    if (!l) {
        l = new QHBoxLayout(painel);
        l->setContentsMargins(0, 0, 0, 0);
    }
    SBConsultaSEFAZ = new SpeedButton(painel, QStringLiteral("SBConsultaSEFAZ"), QStringLiteral("SEFAZ"));
    SBConsultaSEFAZ->setToolTip(QStringLiteral("Consultar situação da Nota na SEFAZ."));
    SBSinconizaSEFAZ = new SpeedButton(painel, QStringLiteral("SBSinconizaSEFAZ"), QStringLiteral("Sincronizar"));
    SBSinconizaSEFAZ->setToolTip(QStringLiteral("Sincronizar com SEFAZ."));
    SBResultadoSefazOk = new SpeedButton(painel, QStringLiteral("SBResultadoSefazOk"), QStringLiteral("OK"));
    SBResultadoSefazErro = new SpeedButton(painel, QStringLiteral("SBResultadoSefazErro"), QStringLiteral("!"));
    SBResultadoSefazOk->setVisible(false);
    SBResultadoSefazErro->setVisible(false);
    l->addWidget(SBConsultaSEFAZ);
    l->addWidget(SBSinconizaSEFAZ);
    l->addWidget(SBResultadoSefazOk);
    l->addWidget(SBResultadoSefazErro);
    // The label belongs to the editor and may already be in the layout; indexOf gives -1 when it
    // is not, and only then is it added.
    if (l->indexOf(e.component<platform::ui::Label>("LblResultadoSefaz")) < 0)
        l->addWidget(e.component<platform::ui::Label>("LblResultadoSefaz"));
    TimerSefaz = e.TimerSefaz();
    AoClicar(SBConsultaSEFAZ, &e, [this] { SBConsultaSEFAZClick(); });
    AoClicar(SBSinconizaSEFAZ, &e, [this] { SBSinconizaSEFAZClick(); });
    // Assigning OnExit replaces the handler already there, so the earlier one is copied and called
    // first, before the key is looked at.
    auto anterior = e.component<platform::ui::DBEdit>("DBEdit_ChaveAcessoNFe")->OnExit;
    e.component<platform::ui::DBEdit>("DBEdit_ChaveAcessoNFe")->OnExit = [this, anterior] {
        if (anterior)
            anterior();
        DBEdit_ChaveAcessoNFeExit();
    };
}

ConsultaSefazChave::~ConsultaSefazChave()
{
    // Takes the object out of the register the constructor entered it in, so that DoEditor does
    // not hand out a destroyed one.
    AbasPorEditor<ConsultaSefazChave>::Sai(m_e);
}

void ConsultaSefazChave::linha(const QString& texto, const QColor& cor)
{
    QLabel* l = m_e.component<platform::ui::Label>("LblResultadoSefaz");
    l->setText(texto);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, cor);
    l->setPalette(p);
    l->setVisible(true);
    // Painted at once, because a caller may go straight into a blocking request and the event loop
    // would not get to it.
    l->repaint();
}

void ConsultaSefazChave::icones(bool ok, bool erro)
{
    SBResultadoSefazOk->setVisible(ok);
    SBResultadoSefazErro->setVisible(erro);
}

// Waits pausaMs while the window keeps repainting. User input is held back in the queue, so a
// click cannot start a second request inside the first.
void ConsultaSefazChave::pausa()
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < pausaMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        QThread::msleep(10);
    }
    m_e.component<platform::ui::Label>("LblResultadoSefaz")->repaint();
}

void ConsultaSefazChave::TimerSefazTimer() { m_e.TimerSefazTimer(); }

void ConsultaSefazChave::FormShow()
{
    icones(false, false);
    SBConsultaSEFAZ->setEnabled(false);
    SBSinconizaSEFAZ->setEnabled(false);
}

// An empty key or an imported invoice is given "N" without a query. Otherwise the buttons,
// disabled by FormShow, become usable and, with the panel shown, a key that differs from the last
// one remembered is looked up.
void ConsultaSefazChave::DBEdit_ChaveAcessoNFeExit()
{
    const db::Dataset* h = m_e.Cabecalho();
    const QString chave = texto(h, "CHAVE_ACESSO_NFE");
    if (chave.isEmpty() || texto(h, "IMPORTADA").toInt() != 0) {
        m_e.setErroChaveAcessoSefaz(QStringLiteral("N"));
        return;
    }
    SBConsultaSEFAZ->setEnabled(true);
    SBSinconizaSEFAZ->setEnabled(true);
    m_e.AtualizaPainelConsultaSefaz();
    if (ui::visibleFlag(m_e.component<platform::ui::Panel>("PnConsultaChaveAcesso"))) {
        if (m_e.component<platform::ui::DBEdit>("DBEdit_ChaveAcessoNFe")->text() != m_e.v_ChaveAcessoNfe()) {
            // A new key starts with the flag at 0, which entitles it to one synchronisation of its
            // own.
            m_e.setSincronizaTecnoSpeed(0);
            ConsultaChaveAcessoSefaz();
        }
    }
    // Remembered after the lookup: if that raises, the old key stays and the next exit from the
    // field tries again.
    m_e.setV_ChaveAcessoNfe(m_e.component<platform::ui::DBEdit>("DBEdit_ChaveAcessoNFe")->text());
}

// Goes straight to the synchronisation, which looks the key up afterwards when the reply is 137 or
// 138.
void ConsultaSefazChave::SBConsultaSEFAZClick()
{
    icones(false, false);
    m_e.component<platform::ui::Label>("LblResultadoSefaz")->clear();
    m_e.component<platform::ui::Label>("LblResultadoSefaz")->setVisible(false);
    SincronizaSefaz();
}

// Starts with the lookup; a synchronisation follows if no row comes back and the flag is 0.
void ConsultaSefazChave::SBSinconizaSEFAZClick()
{
    icones(false, false);
    m_e.component<platform::ui::Label>("LblResultadoSefaz")->clear();
    m_e.component<platform::ui::Label>("LblResultadoSefaz")->setVisible(false);
    ConsultaChaveAcessoSefaz();
}

// Run by both routines before they send a request, since the session, the group and the CNPJ come
// from what it reads. An empty delimiter shows a warning and goes on to the next test; missing
// settings raise.
void ConsultaSefazChave::ConfiguraManagerAPIWeb()
{
    Q_ParametrosEDoc = edoc::LeParametrosManager(0);
    if (Q_ParametrosEDoc.delimitador.isEmpty()) {
        linha(QStringLiteral("Atenção! Delimitador não configurado!"), Qt::red);
    } else {
        m_e.component<platform::ui::Label>("LblResultadoSefaz")->clear();
        m_e.component<platform::ui::Label>("LblResultadoSefaz")->setPalette(QPalette());
    }
    if (!edoc::ConfiguracoesAusentes(Q_ParametrosEDoc).isEmpty())
        throw db::Error(QStringLiteral("Atenção! Host não configurado para CNPJ ") + Q_ParametrosEDoc.cnpj);
    IdHTTP1.configura(Q_ParametrosEDoc, edoc::Autenticacao::Cookie);
    ServerURL = IdHTTP1.ServerURL();
}

void ConsultaSefazChave::SincronizaSefaz()
{
    // The destructor restarts the timer on each way out, exceptions included.
    struct Religa {
        QTimer* t;
        ~Religa() { t->start(); }
    } religa{TimerSefaz};
    icones(false, false);
    TimerSefaz->stop();
    m_e.component<platform::ui::Label>("LblResultadoSefaz")->setVisible(true);
    ConfiguraManagerAPIWeb();
    // The state is kept to be put back if the reply turns out unusable. Meanwhile the key counts
    // as not located, which is also what a transport error leaves behind.
    const QString antes = m_e.ErroChaveAcessoSefaz();
    m_e.setErroChaveAcessoSefaz(NaoLocalizada);
    linha(QStringLiteral("Enviando solicitação a Sefaz...(esse processo demora um pouco)"), Qt::black);
    QString r;
    try {
        r = IdHTTP1.post(edoc::CaminhoNFeEnvia, {{QStringLiteral("arquivo"), QStringLiteral("Documento=dfe")}});
    } catch (const edoc::ErroManager& e) {
        if (e.tipo() == edoc::ErroManager::Tipo::Transporte)
            throw;
        // An empty, cut or error-page reply is shown with its text and changes nothing.
        m_e.setErroChaveAcessoSefaz(antes);
        pausa();
        linha(e.mensagem(), Qt::red);
        icones(false, true);
        return;
    }
    // Set as soon as a reply arrives, so a lookup made below reports an empty result instead of
    // synchronising again.
    m_e.setSincronizaTecnoSpeed(1);
    const QString d = IdHTTP1.delimitador();
    if (edoc::EhRespostaExcecao(r)) {
        // The manager refused the request (an exception reply): shown, nothing else changes.
        m_e.setErroChaveAcessoSefaz(antes);
        QString texto = r;
        texto.remove(QStringLiteral("EXCEPTION,EspdAPIWebAuthenticationException,"));
        texto.remove(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdAPIWebAuthenticationException") + d);
        pausa();
        linha(texto, Qt::red);
        icones(false, true);
        return;
    }
    // Each code is searched together with the delimiter: if that is ";", "138;" matches and
    // "1380;" does not. 138 and 137 are both followed by a lookup; 656 is not, so the key stays
    // not located.
    if (r.contains(QStringLiteral("138") + d)) {
        linha(QString(), Qt::black);
        pausa();
        linha(QStringLiteral("Existem mais documentos, por favor repita a operação."), Qt::red);
        ConsultaChaveAcessoSefaz();
    } else if (r.contains(QStringLiteral("137") + d)) {
        linha(QString(), Qt::black);
        pausa();
        linha(QStringLiteral("Sincronismo OK. Não existem mais documentos para sincronizar."), Qt::blue);
        ConsultaChaveAcessoSefaz();
    } else if (r.contains(QStringLiteral("656") + d)) {
        pausa();
        linha(QStringLiteral("Consumo indevido, tente mais tarde."), Qt::red);
    } else {
        pausa();
        QString texto = r;
        texto.replace(d, QStringLiteral("\n"));
        linha(texto, Qt::red);
        icones(false, true);
    }
}

void ConsultaSefazChave::ConsultaChaveAcessoSefaz()
{
    TimerSefaz->stop();
    struct Religa {
        QTimer* t;
        ~Religa() { t->start(); }
    } religa{TimerSefaz};
    CursorEspera espera;
    const db::Dataset* h = m_e.Cabecalho();
    const QString chave = texto(h, "CHAVE_ACESSO_NFE");
    if (chave.isEmpty())
        return;
    ConfiguraManagerAPIWeb();
    // The key goes into the service's condition text only once it is a well-formed key.
    if (!ChaveAcessoBemFormada(chave)) {
        linha(QStringLiteral("Chave de Acesso inválida! Verifique os 44 dígitos da chave."), Qt::red);
        icones(false, true);
        m_e.setErroChaveAcessoSefaz(NaoLocalizada);
        return;
    }
    std::shared_ptr<WS_MDE::ISDM> servico = WS_MDE::GetISDM(false, {}, {});
    const QDateTime emissao = h->findField(QStringLiteral("DATA_EMISSAO")) ? h->fieldByName(QStringLiteral("DATA_EMISSAO")).asDateTime()
                                                                           : QDateTime();
    const QDateTime entrada = h->findField(QStringLiteral("DATA_ENTRADA")) ? h->fieldByName(QStringLiteral("DATA_ENTRADA")).asDateTime()
                                                                           : QDateTime();
    const QDate fim = entrada.date();
    // The search runs from the issue date to the entry date when both are known, otherwise over
    // the 15 days before entry: an entry on the 20th alone gives the 5th to the 20th.
    const QDate inicio = emissao.isValid() && entrada.isValid() ? emissao.date() : fim.addDays(-15);
    const QString formato = QStringLiteral("dd/MM/yyyy");
    const WS_MDE::NFeStructArray notas = servico->ConsultaNotasDestinadas(
        Q_ParametrosEDoc.grupo, Q_ParametrosEDoc.cnpj, inicio.toString(formato), fim.toString(formato), 50, CondicaoChave(chave));
    for (const auto& n : notas) {
        // Rows are matched on the trimmed key and others passed over. If several match, each is
        // applied in turn and the last decides the state.
        if (n->chave.trimmed() != chave)
            continue;
        const QString situacao = n->situacao.trimmed();
        // Compared in capitals, so "Autorizada" passes. Any other situation is stored as returned
        // and shown in an error box.
        if (situacao.toUpper() != QStringLiteral("AUTORIZADA")) {
            linha(QStringLiteral("Nota Cancelada na SEFAZ!"), Qt::red);
            icones(false, true);
            m_e.setErroChaveAcessoSefaz(situacao);
            ui::dialogs().error(QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra ") + situacao
                                + QStringLiteral(" na SEFAZ! Por favor, verifique!"));
        } else {
            m_e.component<platform::ui::Label>("LblResultadoSefaz")->setVisible(false);
            icones(true, false);
            m_e.setErroChaveAcessoSefaz(QStringLiteral("N"));
        }
    }
    if (!notas.empty())
        return;
    // Trace for a key that is not found: the flag is 0, so SincronizaSefaz runs and sets it to 1;
    // a 137 reply looks up again, gets no row and ends here with the message. Resetting the flag
    // to 0 lets a later attempt synchronise once more.
    if (m_e.SincronizaTecnoSpeed() != 0) {
        linha(QStringLiteral("Nota não localizada na SEFAZ! Tente a opção Sincronizar!"), Qt::red);
        icones(false, true);
        ui::dialogs().error(QStringLiteral("Nota não localizada na SEFAZ! Pode ser que existam Documentos que não foram "
                                           "sincronizados!\nPor favor, informe a Data de Entrada e Emissão da nota, verifique "
                                           "clicando no botão\n\"Sincronizar com SEFAZ\" e repita a operação! "));
        m_e.setErroChaveAcessoSefaz(NaoLocalizada);
        m_e.setSincronizaTecnoSpeed(0);
    } else {
        SincronizaSefaz();
    }
}
