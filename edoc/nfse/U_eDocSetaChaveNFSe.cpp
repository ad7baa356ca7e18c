/*
 * Applies by hand a key looked up at the city hall to an RPS that the NFS-e manager holds as
 * rejected. The caller sets the RPS number and the user types the key; OK checks both, builds a
 * protocol text from the key, the date and the company's city code, and writes it through a
 * BancoNFSeManager. That object is either passed to the constructor or opened from the
 * installation's setting on the first OK. The city code and the date come from the main database,
 * while the update goes to the manager's own file.
 */
#include "edoc/nfse/U_eDocSetaChaveNFSe.h"

#include "shell/instalacao/Instalacao.h"

#include "platform/db/Connection.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QLayout>

namespace db = platform::db;
namespace ui = platform::ui;

struct TF_eDocSetaChaveNFSe::Private {
    ui::Edit* edChave = nullptr;   // upper case
    ui::Edit* edNFSe = nullptr;    // the RPS number, set by the caller
};

namespace {

class BancoNFSeSqlite : public BancoNFSeManager {
public:
    explicit BancoNFSeSqlite(QString arquivo) : m_arquivo(std::move(arquivo)) {}
    int aplicaChave(const QString& rps, const QString& protocolo, const QDate& hoje) override
    {
        // Tested before opening, so a wrong path ends in a message naming the file.
        if (!QFileInfo::exists(m_arquivo))
            throw db::Error(QStringLiteral("O banco de dados do Manager NFS-e não foi encontrado: %1").arg(m_arquivo));
        const std::unique_ptr<db::Connection> c = db::Connection::open(m_arquivo);
        // Parameter :3 serves twice: the RPS number finds the row and also becomes its nnota.
        // Because the update turns REJEITADA into ENVIADA, repeating it for the same RPS matches
        // nothing and returns 0.
        return int(c->execute(QStringLiteral("UPDATE TspdNFSe SET nprotocolo = :1, dtautorizacao = :2, nnota = :3, codverificacao = '',"
                                             " situacao = 'ENVIADA' WHERE nrps = :3 AND situacao = 'REJEITADA'"),
                              {protocolo, hoje, rps}));
    }

private:
    QString m_arquivo;
};

// The IBGE code of the company's city, as the manager numbers the city halls.
QString codigoCidadeEmpresaNFSe(double empresa)
{
    // MAX without grouping gives one row even when no city matches by name and state; B_OKClick
    // treats the resulting empty text as an error.
    return db::mainConnection()
        .scalar(QStringLiteral("SELECT MAX(CI.CODIGO_IBGE) FROM KORVA_FIS.EMPRESA E"
                               "  JOIN KORVA_FIN.CIDADE CI ON CI.NOME = E.CIDADE AND CI.UF = E.UF WHERE E.CODIGO_EMPRESA = :1"),
                {empresa})
        .toString();
}

} // namespace

std::unique_ptr<BancoNFSeManager> BancoNFSeArquivo(const QString& arquivo)
{
    return std::make_unique<BancoNFSeSqlite>(arquivo);
}

// Raises when the setting is blank; whether the file exists is only tested later, in aplicaChave.
std::unique_ptr<BancoNFSeManager> BancoNFSeDaInstalacao()
{
    const QString arquivo = ConfiguracaoInstalacao(QStringLiteral("EDOC_NFSE_BANCO")).trimmed();
    if (arquivo.isEmpty())
        throw db::Error(QStringLiteral("O banco de dados do Manager NFS-e não está configurado (EDOC_NFSE_BANCO)."));
    return BancoNFSeArquivo(arquivo);
}

// `banco` may be null; the installation's database is then resolved at OK, so a missing setting
// doesn't stop the dialog from opening.
TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(QWidget* owner, double codigoEmpresa, std::unique_ptr<BancoNFSeManager> banco)
    : TFilter(owner, QStringLiteral("F_eDocSetaChaveNFSe")), d(std::make_unique<Private>()), m_empresa(codigoEmpresa), m_banco(std::move(banco))
{
    setCaption(QStringLiteral("Informe Chave NFSe"));
    auto* painel = new QWidget(Cliente());
    auto* g = new QGridLayout(painel);
    g->addWidget(new ui::Label(painel, QStringLiteral("Label1"), QStringLiteral("Informe Chave Consultada na Prefeitura")), 0, 0);
    d->edChave = new ui::Edit(painel, QStringLiteral("edChave"));
    g->addWidget(d->edChave, 0, 1);
    g->addWidget(new ui::Label(painel, QStringLiteral("Label2"), QStringLiteral("NFSe")), 1, 0);
    d->edNFSe = new ui::Edit(painel, QStringLiteral("edNFSe"));
    // Read-only for the user: the number comes in through setNumeroRps, and without it OK refuses
    // even a good key.
    d->edNFSe->setEnabled(false);
    d->edNFSe->setFocusPolicy(Qt::NoFocus);
    g->addWidget(d->edNFSe, 1, 1);
    auto* explicacao = new ui::Label(painel, QStringLiteral("Label3"),
                                     QStringLiteral("É necessário informar manualmente a chave da nota consultada na prefeitura. Porque por "
                                                    "algum motivo a prefeitura não retornou essa chave da nota que é composta por 8 letras "
                                                    "separadas por um hifen, por exemplo: ABCD-XYZW"));
    explicacao->setWordWrap(true);
    g->addWidget(explicacao, 2, 0, 1, 2);
    if (QLayout* corpo = Cliente()->layout())
        corpo->addWidget(painel);
    // textEdited fires for user input only, so the setText inside doesn't call this again. setText
    // moves the cursor to the end, hence the saved position.
    QObject::connect(d->edChave, &QLineEdit::textEdited, d->edChave, [this](const QString& t) {
        const int cursor = d->edChave->cursorPosition();
        d->edChave->setText(t.toUpper());
        d->edChave->setCursorPosition(cursor);
    });
    finishCreate();
}

// Defined here, where Private is complete, as the unique_ptr needs to delete it.
TF_eDocSetaChaveNFSe::~TF_eDocSetaChaveNFSe() = default;

void TF_eDocSetaChaveNFSe::setNumeroRps(const QString& rps) { d->edNFSe->setText(rps); }

void TF_eDocSetaChaveNFSe::B_OKClick()
{
    const QString chave = d->edChave->text().trimmed().toUpper();
    const QString rps = d->edNFSe->text().trimmed();
    // Only the length is checked: ABCD-XYZW (9) and ABCDXYZW (8) pass, ABCD-XY (7) doesn't.
    if (chave.size() < 8 || rps.isEmpty()) {
        ui::dialogs().warning(QStringLiteral("Informe a chave!"));
        db::abort();
    }
    const QString cidade = codigoCidadeEmpresaNFSe(m_empresa);
    if (cidade.isEmpty())
        throw db::Error(QStringLiteral("A cidade da empresa %1 não possui código IBGE cadastrado.").arg(m_empresa));
    // The database's date, not the workstation's, goes into both the protocol and dtautorizacao,
    // so the two agree.
    const QDate hoje = db::mainConnection().now().date();
    // With key ABCD-XYZW, 5 March 2024 and city code 1234567 this gives "ABCD-XYZW_05/03/2024
    // 00:00:00_1_1234567".
    const QString protocolo = chave + u'_' + hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00_1_") + cidade;
    if (!m_banco)
        m_banco = BancoNFSeDaInstalacao();
    // Zero rows means the RPS is unknown to the manager or no longer REJEITADA.
    if (m_banco->aplicaChave(rps, protocolo, hoje) == 0) {
        ui::dialogs().warning(QStringLiteral("Nenhuma NFS-e rejeitada com o RPS %1 foi encontrada no Manager. A chave não foi aplicada.")
                                  .arg(rps));
        db::abort();
    }
    ui::dialogs().information(QStringLiteral("Ok, chave aplicada!"));
    setModalResult(ui::ModalResult::Ok);
}
