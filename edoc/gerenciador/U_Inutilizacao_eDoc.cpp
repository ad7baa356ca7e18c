// The voiding of a range of NF-e numbers: the checks of the range, the request to the
// manager with the company's own settings, the reply and the stored record.
#include "edoc/gerenciador/U_Inutilizacao_eDoc.h"


#include "edoc/gerenciador/InutilizacaoFaixa.h"
#include "edoc/ManagerAPIWeb.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "shell/C_Comum.h"
#include "shell/U_KORVA.h"

#include <QEvent>
#include <QFormLayout>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ui = platform::ui;
namespace db = platform::db;

namespace {

// The operation combo changes only with the mouse: every key typed in it is swallowed.
class TeclasOperacaoInutilizacao : public QObject {
public:
    using QObject::QObject;
    // Returning true ends the event here, so neither half of a keystroke reaches the combo.
    // Everything else, mouse events included, goes on to the base class and works as usual.
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::KeyPress || evento->type() == QEvent::KeyRelease)
            return true;
        return QObject::eventFilter(objeto, evento);
    }
};

} // namespace

// The widgets are children of the dialog's client area and Qt destroys them with it, so the
// pointers here only refer to them and must not be deleted.
struct TF_Inutilizacao_eDoc::Private {
    edoc::CamposInutilizacao campos;
    ui::ComboBox* cmbOperacao = nullptr;
    QTableWidget* DBGrid1 = nullptr;
    // 0 means NF-e; any other value means service notes. It steers the listing, the check of used
    // numbers and the path of the request.
    int vNotaServicoEletronica = 0;

    // The parameter NOTA_SERVICO_ELETRONICA switches the series condition: at 0 the first half of
    // the OR holds for every row and the series is ignored, at 1 only rows of the company's
    // SERIE_NFSE pass. The caller's value is reduced to 0 or 1 first, so a mode of 3 still
    // filters. Newest records come first, by descending id.
    void atualizaGrid(int servico)
    {
        db::Query q(QStringLiteral("SELECT I.SERIE, I.NUMERO_INICIAL, I.NUMERO_FINAL, SUBSTR(I.MOTIVO, 1, 250) MOTIVO, I.DATA_CRIACAO,"
                                   " I.NUMERO_PROTOCOLO, I.USUARIO_CRIACAO, I.INDICADOR_OPERACAO FROM KORVA_MAT.INUTILIZACAO_NFE I"
                                   " WHERE I.CODIGO_EMPRESA = :e AND I.NUMERO_PROTOCOLO IS NOT NULL"
                                   "   AND (:NOTA_SERVICO_ELETRONICA = 0 OR I.SERIE = (SELECT MAX(P.SERIE_NFSE) FROM KORVA_VEN.PARAMETROS P"
                                   "                                                  WHERE P.CODIGO_EMPRESA = I.CODIGO_EMPRESA))"
                                   " ORDER BY I.ID_INUTILIZACAO_NFE DESC"));
        q.paramByName(QStringLiteral("e")).setAsFloat(EmpresaAtual().toDouble());
        q.paramByName(QStringLiteral("NOTA_SERVICO_ELETRONICA")).setAsInteger(servico != 0 ? 1 : 0);
        q.open();
        // The lambda supplies the text of the one extra column this window adds to the shared
        // grid. It has to agree with the combo, whose item positions are what gets stored: 0 is
        // Entrada, 1 is Saída.
        edoc::preencheGradeInutilizacao(DBGrid1, q, [](db::Query& linha) {
            return QStringList{linha.fieldByName(QStringLiteral("INDICADOR_OPERACAO")).asInteger() == 0 ? QStringLiteral("Entrada")
                                                                                                      : QStringLiteral("Saída")};
        });
    }
};

TF_Inutilizacao_eDoc::TF_Inutilizacao_eDoc(QWidget* owner)
    : TF_Single_Form5(owner, QStringLiteral("F_Inutilizacao_eDoc")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Inutilização"));
    resize(640, 420);
    ui::SpeedButton* grava = BotaoBarra(barra(), QStringLiteral("B_Grava"), QStringLiteral("&Inutilizar"),
                                        QStringLiteral("Inutiliza faixa de numeração"));
    AoClicar(grava, this, [this] { B_GravaClick(); });
    auto* corpo = static_cast<QVBoxLayout*>(barra().Cliente->layout());
    auto* campos = new QFormLayout;
    d->campos = edoc::CamposInutilizacao::cria(barra().Cliente, campos);
    d->cmbOperacao = new ui::ComboBox(barra().Cliente, QStringLiteral("cmbOperacao"));
    d->cmbOperacao->addItems({QStringLiteral("0 - Entrada"), QStringLiteral("1 - Saída")});
    d->cmbOperacao->setCurrentIndex(1);
    // The filter is a child of the combo it watches, so both are destroyed together and nothing
    // has to remove it.
    d->cmbOperacao->installEventFilter(new TeclasOperacaoInutilizacao(d->cmbOperacao));
    campos->addRow(QStringLiteral("Operação"), d->cmbOperacao);
    corpo->addLayout(campos);
    d->DBGrid1 = edoc::criaGradeInutilizacao(barra().Cliente, {QStringLiteral("Operação")});
    corpo->addWidget(d->DBGrid1, 1);
    // The base class's show step is called by name, and runs first, because this assignment sets
    // the whole show event. The window's own FormShow then fills the grid.
    OnShow = [this] {
        TF_Single_Form5::FormShow();
        FormShow();
    };
    finishCreate();
}

TF_Inutilizacao_eDoc::~TF_Inutilizacao_eDoc() = default;

int TF_Inutilizacao_eDoc::vNotaServicoEletronica() const
{
    return d->vNotaServicoEletronica;
}

// The conversion to int drops decimals, so 0.5 counts as 0, the NF-e mode. Call it before showing
// the window, since FormShow lists by this value.
void TF_Inutilizacao_eDoc::setarTipoInutilizacao(double pnota_servico_eletronica)
{
    d->vNotaServicoEletronica = int(pnota_servico_eletronica);
}

void TF_Inutilizacao_eDoc::FormShow()
{
    d->atualizaGrid(d->vNotaServicoEletronica);
}

// The raised text is what follows the second comma, or the first when there is only one:
// "EXCEPTION,Erro,Faixa em uso" gives "Faixa em uso", and "EXCEPTION,Falha" gives "Falha". With no
// comma, or nothing after it, the whole reply is raised. "EXCEPTION" is matched in capitals only,
// the rejection words in either case.
void TF_Inutilizacao_eDoc::validaException(const QString& retorno)
{
    const bool rejeitada = retorno.contains(QLatin1String("EXCEPTION")) || retorno.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive)
                           || retorno.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive);
    if (retorno.contains(QLatin1String("|102|")) && !rejeitada)
        return;
    QString texto = retorno.section(u',', 1);
    texto = texto.contains(u',') ? texto.section(u',', 1) : texto;
    throw db::Error(texto.trimmed().isEmpty() ? retorno.trimmed() : texto.trimmed());
}

void TF_Inutilizacao_eDoc::B_GravaClick()
{
    if (edoc::confirmaInutilizacao())
        inutiliza();
}

void TF_Inutilizacao_eDoc::inutiliza()
{
    // The fields are read once into faixa; the check, the request and the stored record all use
    // this copy, so they speak of the same range.
    const edoc::FaixaInutilizacao faixa = edoc::leFaixaInutilizacao(d->campos);
    const double empresa = EmpresaAtual().toDouble();
    if (d->vNotaServicoEletronica == 0) {
        // A number the company's own NF-e already took (authorised, cancelled or denied) cannot
        // be voided: refused here, before the manager is asked.
        db::Query usadas(QStringLiteral("SELECT NUMERO_DOCUMENTO, SITUACAO FROM KORVA_NFE.NOTA_FISCAL WHERE CODIGO_EMPRESA = :empresa"
                                        " AND TRIM(SERIE) = :serie AND NUMERO_DOCUMENTO BETWEEN :inicial AND :final"
                                        " AND SITUACAO IN ('A', 'C', 'G') ORDER BY NUMERO_DOCUMENTO"));
        usadas.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
        // Both sides of the series comparison are trimmed, column and parameter, so padding on
        // either cannot hide a number already used.
        usadas.paramByName(QStringLiteral("serie")).setAsString(faixa.serie.trimmed());
        usadas.paramByName(QStringLiteral("inicial")).setAsInteger(faixa.inicial);
        usadas.paramByName(QStringLiteral("final")).setAsInteger(faixa.final_);
        usadas.open();
        if (!usadas.isEmpty()) {
            QStringList numeros;
            // Ten numbers at most go into the message, to keep it readable on a wide range. The
            // refusal itself needs just one row.
            for (usadas.first(); !usadas.eof() && numeros.size() < 10; usadas.next()) {
                const QString s = usadas.fieldByName(QStringLiteral("SITUACAO")).asString();
                numeros << QStringLiteral("%1 (%2)").arg(usadas.fieldByName(QStringLiteral("NUMERO_DOCUMENTO")).asString(),
                                                         s == u"A" ? QStringLiteral("autorizada")
                                                                   : s == u"C" ? QStringLiteral("cancelada") : QStringLiteral("denegada"));
            }
            ui::dialogs().error(QStringLiteral("A faixa não pode ser inutilizada: a série %1 já tem NF-e emitida com o(s) número(s) %2.")
                                    .arg(faixa.serie.trimmed(), numeros.join(QStringLiteral(", "))));
            db::abort();
        }
    }
    // The work lambda holds faixa and empresa by reference, and both are locals of this method, so
    // it has to run before inutiliza() returns. The last argument is the step that reloads the
    // grid.
    edoc::executaInutilizacao(
        [&] {
            const edoc::ParametrosManager p = edoc::LeParametrosManager(empresa);
            // All missing settings are reported together, one per line, before a client is even
            // configured.
            if (const QStringList faltam = edoc::ConfiguracoesAusentes(p); !faltam.isEmpty())
                throw db::Error(faltam.join(QStringLiteral("\r")));
            edoc::ClienteManager cliente;
            cliente.configura(p, edoc::Autenticacao::Cookie);
            // The two-digit year, such as 24 for 2024, comes from the database clock, not from the
            // workstation's.
            const QString ano = db::mainConnection().scalar(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'YY') FROM DUAL")).toString();
            const QString resposta = cliente.post(d->vNotaServicoEletronica != 0 ? QStringLiteral("/ManagerAPIWeb/nfse/inutiliza")
                                                                              : QStringLiteral("/ManagerAPIWeb/nfe/inutiliza"),
                                                  {{QStringLiteral("Grupo"), p.grupo},
                                                   {QStringLiteral("CNPJ"), p.cnpj},
                                                   {QStringLiteral("Ano"), ano},
                                                   {QStringLiteral("Serie"), faixa.serie},
                                                   {QStringLiteral("NFIni"), QString::number(faixa.inicial)},
                                                   {QStringLiteral("NFFin"), QString::number(faixa.final_)},
                                                   {QStringLiteral("Justificativa"), faixa.motivo}});
            // This raises unless the reply confirms the voiding, so the INSERT below is reached
            // only with a confirmed range.
            validaException(resposta);
            // The protocol first, then the authority's words.
            QString texto = resposta.trimmed();
            // With the separators turned into blanks, the first word is the protocol and the rest
            // the message, cut after its first comma if it has one. "P1|102|x,Homologada" gives
            // protocol "P1" and message "Homologada"; "P1|102|Homologada" gives "102 Homologada".
            texto.replace(u'|', u' ').replace(u';', u' ');
            const QString protocolo = texto.section(u' ', 0, 0);
            QString mensagem = texto.section(u' ', 1);
            if (mensagem.contains(u','))
                mensagem = mensagem.section(u',', 1);
            // The values are bound by position, :1 to :8, so the list below must keep the order of
            // the columns. The id comes from the sequence and the date from SYSDATE.
            db::mainConnection().execute(
                QStringLiteral("INSERT INTO korva_mat.inutilizacao_nfe (id_inutilizacao_nfe, codigo_empresa, serie, numero_inicial, numero_final,"
                               " motivo, numero_protocolo, indicador_operacao, data_criacao, usuario_criacao)"
                               " VALUES (korva_mat.sq_inutilizacao_nfe.NEXTVAL, :1, :2, :3, :4, :5, :6, :7, SYSDATE, :8)"),
                {empresa, faixa.serie, faixa.inicial, faixa.final_, faixa.motivo, protocolo, d->cmbOperacao->currentIndex(),
                 UsuarioAtual().trimmed()});
            ui::dialogs().information(mensagem.trimmed());
        },
        d->campos, [this] { d->atualizaGrid(d->vNotaServicoEletronica); });
}
