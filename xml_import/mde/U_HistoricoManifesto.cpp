/*
 * Shows the manifestation events stored for one access key in a read-only grid, with the service
 * reply of the current row in a memo below it. The constructor only prepares the query: the rows
 * appear once CHAVE is set on Q_Historico and the query is opened, and each open or scroll
 * refreshes the memo. B_GravaClick takes the key back from that parameter, runs a database block
 * for it and reopens the query, so the grid shows the result. The block also receives the document
 * kind and the company, so both setters have to be called before the button is used.
 */
#include "xml_import/mde/U_HistoricoManifesto.h"

#include "platform/db/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"

#include <QVBoxLayout>

using namespace platform;

// DS_Historico takes the address of Q_Historico, so the query has to stay declared before it;
// destruction runs in reverse and drops the source first.
struct TF_HistoricoManifesto::Private {
    db::Query Q_Historico;
    db::DataSource DS_Historico{&Q_Historico};
    platform::ui::Grid* view_Historico = nullptr;
    platform::ui::Memo* memoRetorno = nullptr;
    QString chave, sEspecie, empresa;
};

TF_HistoricoManifesto::TF_HistoricoManifesto(QWidget* owner)
    : TF_DetailGrid5(owner, QStringLiteral("F_HistoricoManifesto")), d(std::make_unique<Private>())
{
    setCaption(QStringLiteral("Histórico de Manifestação do Destinatário"));
    d->Q_Historico.setDatabaseName(QStringLiteral("Data_Base"));
    // DECODE folds two sets of codes into one description, so '1' and 'CO' both read "Confirmação
    // da Operação"; a code outside the list gives NULL and an empty "Evento" cell. The ID settles
    // the order of events with the same date. Only the first 512 characters of the reply are read.
    d->Q_Historico.setSql(QStringLiteral(
        "SELECT H.ID_HISTORICO_MANIFESTO, H.CHAVE_ACESSO, H.TIPO_EVENTO EVENTO,"
        "       DECODE(H.TIPO_EVENTO, '1', 'Confirmação da Operação', 'CO', 'Confirmação da Operação',"
        "              '2', 'Ciência da Operação', 'CC', 'Ciência da Operação', '3', 'Desconhecimento',"
        "              'DO', 'Desconhecimento', '4', 'Operação não Realizada', 'OR', 'Operação não Realizada',"
        "              'X', 'Desacordo') DESCR_EVENTO,"
        "       H.DATA_EVENTO, H.USUARIO, H.JUSTIFICATIVA, SUBSTR(H.WEBSERVICE_RETORNO, 1, 512) WEBSERVICE_RETORNO"
        "  FROM KORVA_NFE.HISTORICO_MANIFESTO H"
        " WHERE H.CHAVE_ACESSO = :CHAVE"
        " ORDER BY H.DATA_EVENTO DESC, H.ID_HISTORICO_MANIFESTO DESC"));
    d->Q_Historico.setCachedUpdates(true);
    d->Q_Historico.afterScroll = [this](db::Dataset&) { mostraRetorno(); };
    d->Q_Historico.afterOpen = [this](db::Dataset&) { mostraRetorno(); };

    // A widget holds one layout at a time, so a vertical one already on the client area is reused.
    auto* l = qobject_cast<QVBoxLayout*>(Cliente()->layout());
    if (!l)
        l = new QVBoxLayout(Cliente());
    d->view_Historico = new ui::Grid(Cliente(), QStringLiteral("view_Historico"));
    d->view_Historico->setDataSource(&d->DS_Historico);
    d->view_Historico->setReadOnly(true);
    d->view_Historico->addColumn(QStringLiteral("CHAVE_ACESSO"), QStringLiteral("Chave"))->width = 300;
    d->view_Historico->addColumn(QStringLiteral("DESCR_EVENTO"), QStringLiteral("Evento"))->width = 170;
    d->view_Historico->addColumn(QStringLiteral("DATA_EVENTO"), QStringLiteral("Data Evento"))->width = 130;
    d->view_Historico->addColumn(QStringLiteral("USUARIO"), QStringLiteral("Usuário"));
    d->view_Historico->addColumn(QStringLiteral("JUSTIFICATIVA"), QStringLiteral("Justificativa"), ui::GridColumn::Memo)->width = 220;
    d->view_Historico->addColumn(QStringLiteral("ID_HISTORICO_MANIFESTO"))->visible = false;
    d->view_Historico->addColumn(QStringLiteral("EVENTO"))->visible = false;
    d->view_Historico->columnsChanged();
    l->addWidget(d->view_Historico, 1);
    l->addWidget(new ui::Label(Cliente(), QStringLiteral("lbRetorno"), QStringLiteral("   Retorno Web Service")));
    d->memoRetorno = new ui::Memo(Cliente(), QStringLiteral("memoRetorno"));
    d->memoRetorno->setReadOnly(true);
    d->memoRetorno->setFixedHeight(70);
    l->addWidget(d->memoRetorno);

    B_Novo()->setVisible(false);
    B_Grava()->setText(QStringLiteral("&Sincronizar"));
    B_Grava()->setToolTip(QStringLiteral("Envia Ciencia da Operação para verificar situação da nota"));
    B_Grava()->setVisible(false);
    // The save of the base does not apply: the button synchronises and the window stays open.
    QObject::disconnect(B_Grava(), nullptr, nullptr, nullptr);
    // Connected after the disconnect above, which would otherwise remove this handler too.
    QObject::connect(B_Grava(), &QToolButton::clicked, this, [this] { ui::firewall([&] { B_GravaClick(); }); });
    resize(900, 420);
}

// Defined here because unique_ptr needs the complete Private to delete it.
TF_HistoricoManifesto::~TF_HistoricoManifesto() = default;

db::Query& TF_HistoricoManifesto::Q_Historico() { return d->Q_Historico; }
QString TF_HistoricoManifesto::chave() const { return d->chave; }
void TF_HistoricoManifesto::setSEspecie(const QString& especie) { d->sEspecie = especie; }
void TF_HistoricoManifesto::setEmpresa(const QString& empresa) { d->empresa = empresa; }

// Empties the memo when the query is closed or has no rows, so the reply of an earlier row does
// not stay on screen.
void TF_HistoricoManifesto::mostraRetorno()
{
    const db::Query& q = d->Q_Historico;
    d->memoRetorno->setPlainText(q.active() && !q.isEmpty() ? q.fieldByName(QStringLiteral("WEBSERVICE_RETORNO")).asString()
                                                         : QString());
}

// The key comes from the query parameter, so the event goes to the key whose history is loaded. If
// execSQL raises, the reopen is skipped.
void TF_HistoricoManifesto::B_GravaClick()
{
    d->chave = d->Q_Historico.paramByName(QStringLiteral("CHAVE")).asString();
    db::Query bloco;
    bloco.setDatabaseName(QStringLiteral("Data_Base"));
    // The block commits by itself, so a later rollback does not undo the event.
    bloco.setSql(QStringLiteral(
        "Begin\n   korva_fis.pkg_mde.manifesto_mde_individual(:pv_manifesto_tipo, :pv_tipo_consulta,:pv_chave,"
        " :pv_codigo_empresa, :pv_justificativa);\nCOMMIT;\nEND;"));
    // Type 2 is the code the history query describes as "Ciência da Operação".
    bloco.paramByName(QStringLiteral("pv_manifesto_tipo")).setAsString(QStringLiteral("2"));
    // Upper case whatever the caller set: "nfe" goes out as "NFE".
    bloco.paramByName(QStringLiteral("pv_tipo_consulta")).setAsString(d->sEspecie.toUpper());
    bloco.paramByName(QStringLiteral("pv_chave")).setAsString(d->chave);
    bloco.paramByName(QStringLiteral("pv_codigo_empresa")).setAsString(d->empresa);
    bloco.paramByName(QStringLiteral("pv_justificativa")).setAsString(QString());
    bloco.execSQL();
    // Closed and opened again to read the new event; the open also refreshes the memo through
    // afterOpen.
    d->Q_Historico.close();
    d->Q_Historico.paramByName(QStringLiteral("CHAVE")).setAsString(d->chave);
    d->Q_Historico.open();
}
