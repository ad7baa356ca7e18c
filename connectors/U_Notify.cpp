/*
 * Queues e-mail notifications in the database and provides the window where a user composes them.
 * gerenciarNotificacoes prepares the window for one process and a list of entities. The user then
 * edits recipients, text and attachments, and sending turns each ticked grid row into a
 * notification, which is checked before new addresses are saved and the rows are inserted. The
 * recipient dataset, the attachment list and the entity list are shared by the handlers. The
 * entity id as text links a grid row to its entity, and the file name links an attachment to its
 * line on screen. The queueing part takes its input from the list it is given, not from the
 * window.
 */
#include "connectors/U_Notify.h"

#include "shell/C_Comum.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/U_KORVA.h"

#include "platform/db/DataSource.h"
#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Grid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;
using platform::db::FieldKind;
using platform::db::Query;
using platform::ui::dialogs;

// ---------------------------------------------------------------- classes

bool TEntidade::adicionarTag(std::shared_ptr<TTag> tag)
{
    // A null tag is ignored. The key is read before the pointer is moved into the list, because
    // the tag cannot be reached through it afterwards.
    if (tag) {
        const QString variavel = tag->variavel.toString();
        ListaTags.adiciona(variavel, std::move(tag));
    }
    return false;
}

// Wraps the pair in a new tag and hands it to the other overload, so both ways of adding a tag use
// the text of the variable as its key.
bool TEntidade::adicionarTag(const QVariant& variavel, const QVariant& valor)
{
    auto tag = std::make_shared<TTag>();
    tag->variavel = variavel;
    tag->valor = valor;
    return adicionarTag(std::move(tag));
}

namespace {

// An unset, null or empty id counts as 0; numbers compare by value, other texts as texts.
bool mesmaEntidade(const QVariant& a, const QVariant& b)
{
    // ok tells a real number from other text. A missing or blank value returns early with 0 and ok
    // set, so it matches an id of 0 instead of failing the conversion.
    auto numero = [](const QVariant& v, bool* ok) {
        if (!v.isValid() || v.isNull() || v.toString().trimmed().isEmpty()) {
            *ok = true;
            return 0.0;
        }
        return v.toString().trimmed().toDouble(ok);
    };
    bool okA = false, okB = false;
    const double na = numero(a, &okA), nb = numero(b, &okB);
    // Comparing numbers first makes 15, "15" and "15.0" the same entity. If either side is not
    // numeric, the trimmed texts decide.
    if (okA && okB)
        return na == nb;
    return a.toString().trimmed() == b.toString().trimmed();
}

// Turns an unset or null value into an empty text, so the checks and parameters that use it need
// no null test of their own.
QString texto(const QVariant& v)
{
    return (!v.isValid() || v.isNull()) ? QString() : v.toString();
}

// An attachment already loaded in memory, kept with its name until the insert parameters are
// bound.
struct AnexoLido {
    QString nome;
    QByteArray conteudo;
};

} // namespace

// ---------------------------------------------------------------- the queue

QString TF_Notify::SubstituiVariavelMensagem(const TListaObjetos<TTag>& ListaTags, const QString& mensagemOriginal)
{
    QString r = mensagemOriginal;
    // Tags are applied one after the other on the same text, so a value put in by an earlier tag
    // is itself searched by the later ones. List order therefore matters when a value contains
    // another tag's variable.
    for (const auto& item : ListaTags) {
        const QString variavel = texto(item.objeto->variavel);
        // An empty search text would match at every position and scatter the value through the
        // message, so such tags are skipped.
        if (!variavel.isEmpty())
            r.replace(variavel, texto(item.objeto->valor), Qt::CaseInsensitive);
    }
    return r;
}

// Gives the size of the named file or, when no such file exists, of the first match by name in its
// folder, with hidden and system files included. The result is -1 when nothing matches.
qint64 TF_Notify::TamanhoArquivoBytes(const QString& arquivo)
{
    const QFileInfo fi(arquivo);
    if (fi.isFile())
        return fi.size();
    // A name pattern: the first file that matches it.
    const QDir pasta = fi.dir();
    const QStringList achados = pasta.entryList({fi.fileName()}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    return achados.isEmpty() ? -1 : QFileInfo(pasta.filePath(achados.first())).size();
}

QString TF_Notify::getTamanhoArquivoFormatado(const QString& Caminho)
{
    const double tamanho = double(TamanhoArquivoBytes(Caminho));
    // The limits are tested from the largest down and are exclusive for Gb and Mb, so exactly
    // 1048576 bytes is still shown as 1024 in Kb. A file of 1536 bytes reaches the last return as
    // 1.5 in Kb, and one of 1024 bytes or less stays in bytes.
    if (tamanho > 1073741824.0)
        return platform::text::FormatFloat(u"#.## Gb"_s, tamanho / 1073741824.0);
    if (tamanho > 1048576.0)
        return platform::text::FormatFloat(u"#.## Mb"_s, tamanho / 1048576.0);
    if (tamanho <= 1024.0)
        return platform::text::FormatFloat(u"#.## bytes"_s, tamanho);
    return platform::text::FormatFloat(u"#.## Kb"_s, tamanho / 1024.0);
}

// Handles each notification on its own: picks its attachments, fills in the tags, reads the files
// and runs one insert block. An unreadable file or a database error is shown to the user and the
// loop goes on with the next notification, so one failure does not hold back the rest.
bool TF_Notify::notificar(const TListaNotificacoes& pListaNotificacoes)
{
    bool resultado = false;
    for (const auto& item : pListaNotificacoes) {
        TNotificacoes& n = *item.objeto;
        TEntidade* entidade = n.Entidade.get();
        const QVariant idEntidade = entidade ? entidade->idEntidade : QVariant();

        // The attachments meant for every recipient or for this entity, in list order.
        std::vector<const TAnexo*> incluidos;
        // Pointers and names are collected together: the pointers lead to the files to read, the
        // names feed the attachment tag. The pointers stay valid because the notification's list
        // keeps the objects alive during the loop.
        QStringList nomes;
        for (const auto& a : n.ListaAnexos) {
            // An attachment with entity 0 goes to every recipient, one with entity 15 only to
            // entity 15. A notification without an entity has an unset id, which compares as 0, so
            // it gets just the general attachments.
            if (mesmaEntidade(a.objeto->idEntidade, 0) || mesmaEntidade(a.objeto->idEntidade, idEntidade)) {
                incluidos.push_back(a.objeto.get());
                nomes << a.texto;
            }
        }
        if (entidade) {
            // The tag is filled only if the entity already carries it. This has to come before the
            // substitutions below, which copy the joined names, such as "a.pdf; b.pdf", into the
            // message and subject.
            if (TTag* lista = entidade->ListaTags.objetoDe(u"<LISTA_ANEXO>"_s))
                lista->valor = nomes.join(u"; "_s);
        }

        // The id is fetched up front because the notification row and its attachment rows must all
        // carry the same one.
        const double id = ProximoSequencial(u"KORVA.SQ_NOTIFICACAO"_s);
        // An empty list for notifications without an entity, so the reference below always has
        // something to bind to and the texts pass through unchanged.
        static const TListaObjetos<TTag> semTags;
        const auto& tags = entidade ? entidade->ListaTags : semTags;
        const QString mensagem = SubstituiVariavelMensagem(tags, texto(n.mensagem));
        const QString assunto = SubstituiVariavelMensagem(tags, texto(n.assunto));

        // Every file is read before anything is written: an e-mail never leaves without
        // the files it lists.
        std::vector<AnexoLido> anexos;
        bool anexosLidos = true;
        for (const TAnexo* a : incluidos) {
            QFile f(texto(a->caminhoArquivo));
            // One file that cannot be opened is enough to give up this notification: reading stops
            // here, and the check after the loop moves on before any SQL is built.
            if (!f.open(QIODevice::ReadOnly)) {
                dialogs().error(u"Erro ao gerar Anexo Notificação. Erro: "_s
                                + u"Não foi possível abrir o arquivo \"%1\"."_s.arg(texto(a->caminhoArquivo)));
                anexosLidos = false;
                break;
            }
            anexos.push_back({texto(a->nomeArquivo), f.readAll()});
        }
        if (!anexosLidos) {
            resultado = false;
            continue;
        }

        // The notification, its attachments and the COMMIT form a single PL/SQL block. If one
        // insert fails, the COMMIT is not reached, so a notification is not committed with only
        // part of its files. Each notification commits separately from the others.
        QString bloco =
            u"BEGIN\n"
            "INSERT INTO KORVA.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO,"
            " REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)"
            " VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, SYSDATE, TRIM(USER), 'E', :REMETENTE, :DESTINATARIO,"
            " :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA);\n"_s;
        // Each attachment gets numbered parameters: two files add :ANEXO0, :NOME0, :ANEXO1 and
        // :NOME1. The binding loop below must use the same numbering and the same count.
        for (size_t i = 0; i < anexos.size(); ++i)
            bloco += u"INSERT INTO KORVA.NOTIFICACAO_ANEXO (ID_NOTIFICACAO_ANEXO, ID_NOTIFICACAO, ANEXO, NOME_ARQUIVO)"
                     " VALUES (KORVA.SQ_NOTIFICACAO_ANEXO.NEXTVAL, :ID_NOTIFICACAO, :ANEXO%1, :NOME%1);\n"_s.arg(i);
        bloco += u"COMMIT;\nEND;"_s;
        try {
            Query qryInserirNotificacoes;
            qryInserirNotificacoes.sql().add(bloco);
            qryInserirNotificacoes.paramByName(u"ID_NOTIFICACAO"_s).setAsFloat(id);
            qryInserirNotificacoes.paramByName(u"ID_PROCESSO_NOTIFICACAO"_s).setValue(n.idProcesso);
            qryInserirNotificacoes.paramByName(u"REMETENTE"_s).setAsString(texto(n.remetente));
            qryInserirNotificacoes.paramByName(u"DESTINATARIO"_s).setAsString(texto(n.destinatario));
            qryInserirNotificacoes.paramByName(u"ASSUNTO"_s).setAsString(assunto);
            // The body is bound as a CLOB because a message can outgrow what an ordinary string
            // parameter holds.
            qryInserirNotificacoes.paramByName(u"MENSAGEM"_s).setAsClob(mensagem);
            qryInserirNotificacoes.paramByName(u"TABELA"_s).setAsString(texto(n.tabela));
            qryInserirNotificacoes.paramByName(u"CHAVE"_s).setAsString(texto(n.chave));
            qryInserirNotificacoes.paramByName(u"CODIGO_EMPRESA"_s).setValue(n.codigoEmpresa);
            for (size_t i = 0; i < anexos.size(); ++i) {
                qryInserirNotificacoes.paramByName(u"ANEXO%1"_s.arg(i)).setAsBlob(anexos[i].conteudo);
                qryInserirNotificacoes.paramByName(u"NOME%1"_s.arg(i)).setAsString(anexos[i].nome);
            }
            qryInserirNotificacoes.execSQL();
            resultado = true;
        } catch (const platform::db::Error& e) {
            dialogs().error(u"Erro ao gerar Notificação. Erro: "_s + e.message());
            resultado = false;
        }
    }
    return resultado;
}

// A plain check by rules on one address, not a full parse. It expects a single address, so a list
// must be split by the caller, and ';' is itself among the refused characters.
bool TF_Notify::ValidaEmail(const QString& email)
{
    static const QString proibidos =
        QString::fromUtf8("àâêôûãõáéíóúçüñýÀÂÊÔÛÃÕÁÉÍÓÚÇÜÑÝ*;:/\\|#$%&*§!()][{}<>˜ˆ´ªº+¹²³");
    if (email.size() < 8)
        return false;
    if (email.count(u'@') != 1)
        return false;
    if (!email.contains(u'.'))
        return false;
    const QChar primeiro = email.front(), ultimo = email.back();
    // Besides refusing a dot or '@' at either end, this guarantees a character on both sides of
    // the '@', which the index arithmetic below relies on.
    if (primeiro == u'.' || primeiro == u'@' || ultimo == u'.' || ultimo == u'@')
        return false;
    const qsizetype arroba = email.indexOf(u'@');
    if (email.at(arroba - 1) == u'.' || email.at(arroba + 1) == u'.')
        return false;
    for (const QChar ch : email)
        if (proibidos.contains(ch))
            return false;
    return true;
}

// ---------------------------------------------------------------- the window

namespace {

// The same wording in SQL, for the address search.
QString decodeTipoEmail(const QString& coluna)
{
    // A null type is read as 'PE', and a code outside the list falls through to the last text. The
    // argument goes into the SQL as it stands, so it must be a column name written in the code.
    return u"DECODE(NVL(%1, 'PE'), 'FI', 'Financeiro', 'FA', 'Faturamento', 'CO', 'Comercial', 'EX', 'Exportação',"
           " 'PE', 'Pessoal', 'CP', 'Compras', 'Transferencia de Arquivos')"_s.arg(coluna);
}

} // namespace

// State behind the window. The widgets are plain pointers because their Qt parents own and delete
// them.
struct TF_Notify::Private {
    platform::db::MemTable qryDestinatario;
    // Initialised with the address of the dataset above, so it has to stay declared after it.
    platform::db::DataSource dsDestinatario{&qryDestinatario};
    Query qryRemetente;
    platform::ui::SpeedButton* btnEnviar = nullptr;
    platform::ui::Panel* pnlRemetente = nullptr;
    platform::ui::ComboBox* cmbRemetente = nullptr;
    platform::ui::GroupBox* grbDestinatario = nullptr;
    platform::ui::Grid* grdDestinatario = nullptr;
    platform::ui::Button* btnEmailDestinatario = nullptr;
    platform::ui::Button* b_SelecionarTodos = nullptr;
    platform::ui::Button* b_DesmarcarTodos = nullptr;
    platform::ui::Button* b_InverterSelecao = nullptr;
    platform::ui::Edit* edtAssunto = nullptr;
    platform::ui::Button* btnLocalizarAssunto = nullptr;
    platform::ui::Memo* meMensagens = nullptr;
    platform::ui::Panel* pnlAnexo = nullptr;
    QTreeWidget* lvAnexos = nullptr;
    platform::ui::Button* btnAnexarArquivo = nullptr;
    platform::ui::Button* btnRemoverAnexo = nullptr;
    TF_PesquisaGlobal2* pesquisaPropria = nullptr;   // the search dialog this window created
    // Selects the default sender, the subject texts offered and, through tipoEmailProcesso, the
    // type of address used.
    double idProcesso = 0;
    double codigoEmpresa = 0;
    QString vTabela;
    // Keyed by file name, the same text shown in the first column of lvAnexos, which is how a line
    // on screen finds its attachment.
    TListaObjetos<TAnexo> listaAnexos;
    // Keyed by entity id as text; the entity found here brings its tags into the notification.
    TListaObjetos<TEntidade> ListaEntidades;
    // Exists only while btnEnviarClick works; it is dropped on success, on refusal and on a
    // database error.
    std::unique_ptr<TListaNotificacoes> listaNotificacoes;
};

// Builds the dataset definition, the sender query and the controls, then connects the handlers. No
// recipients are loaded here; that waits for gerenciarNotificacoes.
TF_Notify::TF_Notify(QWidget* owner)
    : TF_Single_Form5(owner, u"F_Notify"_s), d(std::make_unique<Private>())
{
    using namespace platform::ui;
    setCaption(u"Notificação"_s);
    resize(760, 640);

    // ID_ENTIDADE has no grid column of its own. It travels with the row so that sending can find
    // the entity again, while CODIGO_CLIENTE is the code the user sees.
    d->qryDestinatario.addFieldDef(u"SELECIONADO"_s, FieldKind::Integer);
    d->qryDestinatario.addFieldDef(u"ID_ENTIDADE"_s, FieldKind::Float);
    d->qryDestinatario.addFieldDef(u"CODIGO_CLIENTE"_s, FieldKind::Float);
    d->qryDestinatario.addFieldDef(u"RAZAO_SOCIAL"_s, FieldKind::Text, 100);
    d->qryDestinatario.addFieldDef(u"EMAIL"_s, FieldKind::Text, 2000);

    // ORDEM puts the default sender of the process ahead of the addresses registered for the
    // current user, so the default becomes the first item of the combo and is preselected.
    d->qryRemetente.sql().add(
        u"SELECT REMETENTE_DEFAULT, 1 ORDEM FROM KORVA.PROCESSO_NOTIFICACAO WHERE ID_PROCESSO_NOTIFICACAO = :ID_PROCESSO\n"
        "UNION ALL\n"
        "SELECT EE.EMAIL REMETENTE_DEFAULT, 2 ORDEM FROM KORVA_VEN.ENTIDADE_EMAIL EE, KORVA_RH.FUNCIONARIO F\n"
        " WHERE EE.ID_ENTIDADE = F.ID_ENTIDADE AND TRIM(F.USERNAME) = TRIM(:USUARIO)\n"
        "ORDER BY 2"_s);

    d->btnEnviar = BotaoBarra(barra(), u"btnEnviar"_s, u"&Enviar"_s, u"Enviar Notificação"_s);

    auto* corpoW = new QWidget(Cliente());
    auto* corpo = new QVBoxLayout(corpoW);
    corpo->setContentsMargins(4, 4, 4, 4);
    Cliente()->layout()->addWidget(corpoW);

    d->pnlRemetente = new Panel(corpoW, u"pnlRemetente"_s);
    auto* lr = new QHBoxLayout(d->pnlRemetente);
    lr->addWidget(new Label(d->pnlRemetente, u"lblRemetente"_s, u"Remetente"_s));
    d->cmbRemetente = new ComboBox(d->pnlRemetente, u"cmbRemetente"_s);
    lr->addWidget(d->cmbRemetente, 1);
    corpo->addWidget(d->pnlRemetente);

    d->grbDestinatario = new GroupBox(corpoW, u"grbDestinatario"_s, u"Destinatários"_s);
    auto* ld = new QHBoxLayout(d->grbDestinatario);
    d->grdDestinatario = new Grid(d->grbDestinatario, u"grdDestinatario"_s);
    d->grdDestinatario->setDataSource(&d->dsDestinatario);
    GridColumn* sel = d->grdDestinatario->addColumn(u"SELECIONADO"_s, QString(), GridColumn::CheckBox);
    sel->name = u"grdDestinatarioDBTVSelecionado"_s;
    sel->width = 30;
    d->grdDestinatario->addColumn(u"CODIGO_CLIENTE"_s, u"Código"_s)->readOnly = true;
    GridColumn* razao = d->grdDestinatario->addColumn(u"RAZAO_SOCIAL"_s, u"Razão Social"_s);
    razao->readOnly = true;
    razao->width = 260;
    // Code and name are marked read-only, but this column is not, since the text in it is what
    // will be used as the destination. It may hold several addresses separated by ';'.
    GridColumn* email = d->grdDestinatario->addColumn(u"EMAIL"_s, u"e-mail"_s, GridColumn::Memo);
    email->width = 300;
    d->grdDestinatario->columnsChanged();
    ld->addWidget(d->grdDestinatario, 1);
    auto* botoes = new QVBoxLayout;
    d->btnEmailDestinatario = new Button(d->grbDestinatario, u"btnEmailDestinatario"_s, u"e-mail"_s);
    d->b_SelecionarTodos = new Button(d->grbDestinatario, u"b_SelecionarTodos"_s, u"Selecionar Todos"_s);
    d->b_DesmarcarTodos = new Button(d->grbDestinatario, u"b_DesmarcarTodos"_s, u"Desmarcar Todos"_s);
    d->b_InverterSelecao = new Button(d->grbDestinatario, u"b_InverterSelecao"_s, u"Inverter Seleção"_s);
    for (QWidget* b : {static_cast<QWidget*>(d->btnEmailDestinatario), static_cast<QWidget*>(d->b_SelecionarTodos),
                       static_cast<QWidget*>(d->b_DesmarcarTodos), static_cast<QWidget*>(d->b_InverterSelecao)})
        botoes->addWidget(b);
    botoes->addStretch();
    ld->addLayout(botoes);
    // The only row of the body with a stretch factor, so the recipients take the spare height
    // while the message keeps the fixed height set in gerenciarNotificacoes.
    corpo->addWidget(d->grbDestinatario, 1);

    auto* la = new QHBoxLayout;
    la->addWidget(new Label(corpoW, u"lblAssunto"_s, u"Assunto"_s));
    d->edtAssunto = new Edit(corpoW, u"edtAssunto"_s);
    la->addWidget(d->edtAssunto, 1);
    d->btnLocalizarAssunto = new Button(corpoW, u"btnLocalizarAssunto"_s, u"..."_s);
    d->btnLocalizarAssunto->setToolTip(u"Selecionar o Assunto"_s);
    la->addWidget(d->btnLocalizarAssunto);
    corpo->addLayout(la);
    corpo->addWidget(new Label(corpoW, u"lblMensagem"_s, u"Mensagem"_s));
    d->meMensagens = new Memo(corpoW, u"meMensagens"_s);
    corpo->addWidget(d->meMensagens);

    d->pnlAnexo = new Panel(corpoW, u"pnlAnexo"_s);
    auto* lx = new QVBoxLayout(d->pnlAnexo);
    lx->addWidget(new Label(d->pnlAnexo, u"lblAnexo"_s, u"Anexo"_s));
    d->lvAnexos = new QTreeWidget(d->pnlAnexo);
    d->lvAnexos->setObjectName(u"lvAnexos"_s);
    d->lvAnexos->setRootIsDecorated(false);
    d->lvAnexos->setHeaderLabels({u"Arquivo"_s, u"Tamanho"_s});
    lx->addWidget(d->lvAnexos);
    auto* lb = new QHBoxLayout;
    d->btnAnexarArquivo = new Button(d->pnlAnexo, u"btnAnexarArquivo"_s, u"Anexar Arquivo"_s);
    d->btnRemoverAnexo = new Button(d->pnlAnexo, u"btnRemoverAnexo"_s, u"Remover Anexo"_s);
    lb->addWidget(d->btnAnexarArquivo);
    lb->addWidget(d->btnRemoverAnexo);
    lb->addStretch();
    lx->addLayout(lb);
    corpo->addWidget(d->pnlAnexo);

    AoClicar(d->btnEnviar, this, [this] { btnEnviarClick(); });
    // Connects a button to a member handler and runs it inside platform::ui::firewall, so that an
    // exception is dealt with there and does not travel through Qt's signal dispatch.
    auto liga = [this](QPushButton* b, void (TF_Notify::*h)()) {
        connect(b, &QPushButton::clicked, this, [this, h] { platform::ui::firewall([&] { (this->*h)(); }); });
    };
    liga(d->btnEmailDestinatario, &TF_Notify::btnEmailDestinatarioClick);
    liga(d->b_SelecionarTodos, &TF_Notify::b_SelecionarTodosClick);
    liga(d->b_DesmarcarTodos, &TF_Notify::b_DesmarcarTodosClick);
    liga(d->b_InverterSelecao, &TF_Notify::b_InverterSelecaoClick);
    liga(d->btnLocalizarAssunto, &TF_Notify::btnLocalizarAssuntoClick);
    liga(d->btnAnexarArquivo, &TF_Notify::btnAnexarArquivoClick);
    liga(d->btnRemoverAnexo, &TF_Notify::btnRemoverAnexoClick);
    connect(d->lvAnexos, &QTreeWidget::itemDoubleClicked, this,
            [this] { platform::ui::firewall([&] { lvAnexosDblClick(); }); });
    // Both hooks are set before finishCreate so that they are already in place when it runs.
    OnCreate = [this] { FormCreate(); };
    OnShow = [this] { FormShow(); };
    finishCreate();
}

// Clears the global only when it still points to the dialog made by this window; a dialog supplied
// from elsewhere is left alone.
TF_Notify::~TF_Notify()
{
    // The search dialog dies with this window: the global must not outlive it.
    if (d->pesquisaPropria && F_PesquisaGlobal2 == d->pesquisaPropria)
        F_PesquisaGlobal2 = nullptr;
}

platform::db::MemTable& TF_Notify::qryDestinatario() { return d->qryDestinatario; }
platform::db::Query& TF_Notify::qryRemetente() { return d->qryRemetente; }
const TListaObjetos<TAnexo>& TF_Notify::listaAnexos() const { return d->listaAnexos; }

QString TF_Notify::tipoEmailProcesso() const
{
    if (d->idProcesso == 1)
        return u"FI"_s;
    if (d->idProcesso == 2)
        return u"CP"_s;
    return QString();
}

void TF_Notify::FormCreate()
{
    TF_Single_Form5::FormCreate();
    // The address and subject buttons use the global dialog without testing it, so one must exist
    // by now. An existing dialog is reused, and pesquisaPropria records ownership only when it was
    // created here.
    if (!F_PesquisaGlobal2) {
        F_PesquisaGlobal2 = new TF_PesquisaGlobal2(this);
        d->pesquisaPropria = F_PesquisaGlobal2;
    }
}

void TF_Notify::FormShow()
{
    TF_Single_Form5::FormShow();
    // Attachments can be added through adicionarAnexo, which does not touch the tree, so the lines
    // are rebuilt from the list. Clearing first avoids duplicates when the window is shown again.
    d->lvAnexos->clear();
    for (const auto& a : d->listaAnexos)
        new QTreeWidgetItem(d->lvAnexos, {texto(a.objeto->nomeArquivo), texto(a.objeto->tamanhoArquivo)});
}

// Prepares the window for one process: senders, recipients and layout. Attachments already in the
// list are kept.
void TF_Notify::gerenciarNotificacoes(double idTipoProcesso, const QString& tabela,
                                      const TListaObjetos<TEntidade>& ListaEntidade, double vCodigoEmpresa,
                                      bool vExibiListaAnexos)
{
    // Must be set before the sender query and alimentarGridDestinatario run, since both depend on
    // the process.
    d->idProcesso = idTipoProcesso;
    d->vTabela = tabela;
    d->codigoEmpresa = vCodigoEmpresa;
    d->pnlAnexo->setVisible(vExibiListaAnexos);
    // The message box grows from 248 to 378 when the attachment panel is hidden, using the room it
    // leaves.
    d->meMensagens->setFixedHeight(vExibiListaAnexos ? 248 : 378);

    d->qryDestinatario.close();
    d->qryDestinatario.open();
    d->qryRemetente.close();
    d->qryRemetente.paramByName(u"ID_PROCESSO"_s).setAsFloat(d->idProcesso);
    d->qryRemetente.paramByName(u"USUARIO"_s).setAsString(UsuarioAtual().trimmed());
    d->qryRemetente.open();
    d->cmbRemetente->clear();
    for (d->qryRemetente.first(); !d->qryRemetente.eof(); d->qryRemetente.next())
        d->cmbRemetente->addItem(d->qryRemetente.fieldByName(u"REMETENTE_DEFAULT"_s).asString());
    // With no sender found, nothing is selected and the text stays empty, which
    // validarListaDeEmail later refuses.
    d->cmbRemetente->setCurrentIndex(d->cmbRemetente->count() > 0 ? 0 : -1);

    alimentarGridDestinatario(ListaEntidade);
    d->ListaEntidades = ListaEntidade;
}

// Adds one grid row per entity, already ticked, joining the addresses of the process's type. For
// process 1, the rows PE "a", FI "b" and FI "c" give first an empty address, then "b", then "b;c".
void TF_Notify::alimentarGridDestinatario(const TListaObjetos<TEntidade>& ListaEntidade)
{
    const QString tipo = tipoEmailProcesso();
    // The LEFT JOIN returns an entity even when it has no address, so it still gets a row where
    // one can be typed. Ordering by address id keeps the joined list stable.
    Query qryEntidade(u"SELECT E.CODIGO_ENTIDADE, E.NOME, EE.EMAIL, NVL(EE.TIPO_MAIL, 'PE') TIPO_MAIL\n"
            "  FROM KORVA_VEN.ENTIDADE E LEFT JOIN KORVA_VEN.ENTIDADE_EMAIL EE ON EE.ID_ENTIDADE = E.ID_ENTIDADE\n"
            " WHERE E.ID_ENTIDADE = :ID_ENTIDADE\n"
            " ORDER BY EE.ID_ENTIDADE_EMAIL"_s);
    auto& g = d->qryDestinatario;
    for (const auto& item : ListaEntidade) {
        qryEntidade.close();
        qryEntidade.paramByName(u"ID_ENTIDADE"_s).setValue(item.texto.toDouble());
        qryEntidade.open();
        bool primeira = true;
        for (; !qryEntidade.eof(); qryEntidade.next()) {
            const bool doTipo = qryEntidade.fieldByName(u"TIPO_MAIL"_s).asString() == tipo;
            const QString email = qryEntidade.fieldByName(u"EMAIL"_s).asString();
            // The first record opens the grid row whatever its address type, because the name and
            // code are needed in any case; the address is taken only if the type fits.
            if (primeira) {
                g.append();
                g.fieldByName(u"SELECIONADO"_s).setValue(1);
                g.fieldByName(u"CODIGO_CLIENTE"_s).setValue(qryEntidade.fieldByName(u"CODIGO_ENTIDADE"_s).value());
                g.fieldByName(u"RAZAO_SOCIAL"_s).setValue(qryEntidade.fieldByName(u"NOME"_s).value());
                g.fieldByName(u"ID_ENTIDADE"_s).setValue(item.texto.toDouble());
                g.fieldByName(u"EMAIL"_s).setAsString(doTipo ? email : QString());
                primeira = false;
            } else if (doTipo) {
                const QString atual = g.fieldByName(u"EMAIL"_s).asString();
                g.fieldByName(u"EMAIL"_s).setAsString(atual.trimmed().isEmpty() ? email : atual + u";"_s + email);
            }
        }
        // An entity the query does not find leaves the flag set: no row was appended, so there is
        // nothing to post.
        if (!primeira)
            g.post();
    }
    g.first();
}

// Stores its own TAnexo, so the caller's object need not outlive the call. Returns false, after a
// warning, when the name is taken. An idEntidade of 0 means every recipient.
bool TF_Notify::adicionarAnexo(const TAnexo& anexo, double idEntidade)
{
    auto copia = std::make_shared<TAnexo>();
    copia->nomeArquivo = anexo.nomeArquivo;
    copia->caminhoArquivo = anexo.caminhoArquivo;
    copia->tamanhoArquivo = anexo.tamanhoArquivo;
    copia->idEntidade = idEntidade;
    const QString nome = texto(anexo.nomeArquivo);
    // The name alone decides: two files with the same name from different folders, or for
    // different entities, count as the same attachment and the first one stays.
    if (d->listaAnexos.indiceDe(nome) < 0) {
        d->listaAnexos.adiciona(nome, std::move(copia));
        return true;
    }
    dialogs().warning(u"ATENÇÃO: O Arquivo \" "_s + nome + u"\" já foi anexado. Por favor verifique."_s);
    return false;
}

void TF_Notify::removerAnexo(const QString& arquivo)
{
    const int i = d->listaAnexos.indiceDe(arquivo);
    if (i >= 0)
        d->listaAnexos.remove(i);
}

void TF_Notify::btnAnexarArquivoClick()
{
    const QString caminho = dialogs().openFile(QString(), QString(), u"*.*"_s);
    // Covers both a cancelled dialog and a typed name that does not exist.
    if (caminho.isEmpty() || !QFileInfo::exists(caminho))
        return;
    TAnexo anexo;
    anexo.nomeArquivo = QFileInfo(caminho).fileName();
    anexo.caminhoArquivo = caminho;
    anexo.tamanhoArquivo = getTamanhoArquivoFormatado(caminho);
    // The line is added to the tree only if the list accepted the file, which keeps the two in
    // step.
    if (adicionarAnexo(anexo, 0))
        new QTreeWidgetItem(d->lvAnexos, {texto(anexo.nomeArquivo), texto(anexo.tamanhoArquivo)});
}

void TF_Notify::btnRemoverAnexoClick()
{
    QTreeWidgetItem* item = d->lvAnexos->currentItem();
    if (!item)
        return;
    // The name must be read before the item is deleted, because it is the key for removing the
    // attachment from the list.
    const QString nome = item->text(0);
    delete item;
    removerAnexo(nome);
}

void TF_Notify::lvAnexosDblClick()
{
    QTreeWidgetItem* item = d->lvAnexos->currentItem();
    if (!item)
        return;
    // The path is not shown in the tree, so it is looked up by name; without an attachment or a
    // path the double click does nothing.
    const TAnexo* a = d->listaAnexos.objetoDe(item->text(0));
    const QString caminho = a ? texto(a->caminhoArquivo).trimmed() : QString();
    if (!caminho.isEmpty())
        AbreArquivo(caminho);
}

void TF_Notify::b_SelecionarTodosClick()
{
    auto& g = d->qryDestinatario;
    // Saves a row still being edited before the cursor moves. The loop then writes only the rows
    // that are not ticked and returns to the first one.
    g.post();
    for (g.first(); !g.eof(); g.next()) {
        if (g.fieldByName(u"SELECIONADO"_s).asInteger() == 0) {
            g.edit();
            g.fieldByName(u"SELECIONADO"_s).setValue(1);
            g.post();
        }
    }
    g.first();
}

void TF_Notify::b_DesmarcarTodosClick()
{
    auto& g = d->qryDestinatario;
    // As in the handler above, the pending row is posted first, and only ticked rows are written.
    g.post();
    for (g.first(); !g.eof(); g.next()) {
        if (g.fieldByName(u"SELECIONADO"_s).asInteger() == 1) {
            g.edit();
            g.fieldByName(u"SELECIONADO"_s).setValue(0);
            g.post();
        }
    }
    g.first();
}

void TF_Notify::b_InverterSelecaoClick()
{
    auto& g = d->qryDestinatario;
    g.post();
    for (g.first(); !g.eof(); g.next()) {
        // This holds the new state, not the current one: 0 becomes 1, 1 becomes 0, and an unset
        // value becomes 0.
        const bool marcado = !g.fieldByName(u"SELECIONADO"_s).isNull() && g.fieldByName(u"SELECIONADO"_s).asInteger() == 0;
        g.edit();
        g.fieldByName(u"SELECIONADO"_s).setValue(marcado ? 1 : 0);
        g.post();
    }
    g.first();
}

// Lets the user pick one more registered address of the current row's entity and adds it to those
// already there.
void TF_Notify::btnEmailDestinatarioClick()
{
    auto& g = d->qryDestinatario;
    if (g.isEmpty())
        return;
    g.post();
    g.edit();
    const QString tipo = tipoEmailProcesso().isEmpty() ? u"TODOS"_s : tipoEmailProcesso();
    // The entity code is a number read from the row; the excluded type is one of ours.
    const QString sql =
        u"SELECT EE.EMAIL \"Email\", %1 \"Tipo de Email\"\n"
        "  FROM KORVA_VEN.ENTIDADE_EMAIL EE, KORVA_VEN.ENTIDADE E\n"
        " WHERE EE.ID_ENTIDADE = E.ID_ENTIDADE AND E.CODIGO_ENTIDADE = %2 AND NVL(EE.TIPO_MAIL, 'PE') <> '%3'"_s
            .arg(decodeTipoEmail(u"EE.TIPO_MAIL"_s))
            .arg(qint64(g.fieldByName(u"CODIGO_CLIENTE"_s).asFloat()))
            .arg(tipo);
    const QVariant escolhido = F_PesquisaGlobal2->Open(sql, 1, 2, 3, pgStyle::pgWordSearch);
    if (escolhido.isValid() && !escolhido.isNull()) {
        // The choice is added to what the row holds: "a" and a chosen "b" give "a;b". An empty
        // field takes the choice without a separator.
        const QString atual = g.fieldByName(u"EMAIL"_s).asString();
        g.fieldByName(u"EMAIL"_s).setAsString(atual.trimmed().isEmpty() ? escolhido.toString()
                                                                         : atual + u";"_s + escolhido.toString());
    }
    // Runs even when nothing was chosen, because the row was put into edit mode before the search
    // opened.
    g.post();
}

void TF_Notify::btnLocalizarAssuntoClick()
{
    const QString sql = u"SELECT ID_AUTO_TEXTO \"Código\", ASSUNTO \"Assunto\", MENSAGEM \"Mensagem\"\n"
                        "  FROM KORVA.AUTO_TEXTO WHERE ID_PROCESSO_NOTIFICACAO = %1"_s.arg(qint64(d->idProcesso));
    const QVariant id = F_PesquisaGlobal2->Open(sql, 1, 2, 3, pgStyle::pgWordSearch);
    if (!id.isValid() || id.isNull())
        return;
    // The lookup repeats the process filter of the search, so the id has to belong to this
    // process. The subject replaces the one typed, while the message is appended to the existing
    // text.
    const QString condicao = u"id_processo_notificacao = %1"_s.arg(qint64(d->idProcesso));
    d->edtAssunto->setText(texto(BuscaValor(u"korva.auto_texto"_s, u"assunto"_s, u"id_auto_texto"_s, condicao, id)));
    d->meMensagens->appendPlainText(
        texto(BuscaValor(u"korva.auto_texto"_s, u"mensagem"_s, u"id_auto_texto"_s, condicao, id)));
}

// Moves the grid cursor: it stops on the first ticked row, or at the end when there is none.
// Pending edits must be posted beforehand, as btnEnviarClick does.
bool TF_Notify::ExisteDestinatarioSelecionado()
{
    auto& g = d->qryDestinatario;
    for (g.first(); !g.eof(); g.next())
        if (g.fieldByName(u"SELECIONADO"_s).asInteger() == 1)
            return true;
    return false;
}

// Turns each ticked row into a notification with the same subject, message and sender.
// listaNotificacoes must already exist.
void TF_Notify::alimentarListaNotificacoes()
{
    auto& g = d->qryDestinatario;
    for (g.first(); !g.eof(); g.next()) {
        if (g.fieldByName(u"SELECIONADO"_s).asInteger() != 1)
            continue;
        auto n = std::make_shared<TNotificacoes>();
        n->assunto = d->edtAssunto->text();
        n->mensagem = d->meMensagens->toPlainText();
        n->remetente = d->cmbRemetente->currentText();
        n->destinatario = g.fieldByName(u"EMAIL"_s).asString();
        n->tabela = d->vTabela;
        // Going through qint64 gives the id as a whole number, 15 as "15", which is the form the
        // keys of ListaEntidades must have to be found below.
        const QString idEntidade = QString::number(qint64(g.fieldByName(u"ID_ENTIDADE"_s).asFloat()));
        n->chave = idEntidade;
        n->nome = g.fieldByName(u"RAZAO_SOCIAL"_s).asString();
        n->idProcesso = d->idProcesso;
        n->codigoEmpresa = d->codigoEmpresa;
        // Every attachment is passed on, even those of other entities; notificar does the
        // filtering by recipient.
        for (const auto& a : d->listaAnexos)
            n->ListaAnexos.adiciona(a.texto, a.objeto);
        // Without an entity list the notification goes out with no tags. With one, each recipient
        // must be in it, otherwise the error thrown here ends the sending before anything is
        // stored.
        if (!d->ListaEntidades.isEmpty()) {
            n->Entidade = d->ListaEntidades.compartilhado(idEntidade);
            if (!n->Entidade)
                throw platform::db::Error(u"Índice da lista fora dos limites (entidade %1)."_s.arg(idEntidade));
        }
        d->listaNotificacoes->adiciona(idEntidade, std::move(n));
    }
    g.first();
}

// Checks message, sender, subject and address in that order and stops at the first problem, so the
// user sees one warning at a time, naming the entity. Nothing is changed here.
bool TF_Notify::validarListaDeEmail(const TListaNotificacoes& pListaNotificacoes)
{
    for (const auto& item : pListaNotificacoes) {
        const TNotificacoes& n = *item.objeto;
        const QString sufixo = texto(n.chave) + u" - "_s + texto(n.nome) + u"!"_s;
        QString destino = texto(n.destinatario).trimmed();
        QString aviso;
        if (texto(n.mensagem).trimmed().isEmpty())
            aviso = u"É Necessário Informar uma Mensagem para a Entidade: "_s;
        else if (texto(n.remetente).trimmed().isEmpty())
            aviso = u"É Necessário Informar o Remetente para a Entidade: "_s;
        else if (texto(n.assunto).trimmed().isEmpty())
            aviso = u"É Necessário Informar o Assunto para a Entidade: "_s;
        else if (destino.isEmpty())
            aviso = u"É Necessário informar o Email para a Entidade: "_s;
        else {
            QStringList enderecos;
            while (destino.contains(u';')) {
                const qsizetype p = destino.indexOf(u';');
                enderecos << destino.left(p);
                destino.remove(0, p + 1);
            }
            // What remains after the last ';' is an address too. "a;b" gives two parts, and a list
            // ending in ';' gives an empty last part, which ValidaEmail refuses for its length.
            enderecos << destino;
            for (const QString& e : enderecos)
                if (!ValidaEmail(e)) {
                    aviso = u"Email Inválido para a Entidade: "_s;
                    break;
                }
        }
        if (!aviso.isEmpty()) {
            dialogs().warning(aviso + sufixo);
            return false;
        }
    }
    return true;
}

// Registers the typed addresses that the entity does not have yet under the process's type, so
// that alimentarGridDestinatario offers them next time. Each insert commits by itself, so they
// remain even if queueing fails afterwards.
void TF_Notify::GravaEmailsEntidade(const TListaNotificacoes& pListaNotificacoes)
{
    const QString tipo = tipoEmailProcesso().isEmpty() ? u"PE"_s : tipoEmailProcesso();
    // The type is part of the search: an address known only as 'PE' is added again as 'FI' for
    // process 1. Letter case is ignored, and new addresses are stored in lower case.
    Query qryLocalizaEmailEntidade(u"SELECT 1 FROM KORVA_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = :ID_ENTIDADE AND TIPO_MAIL = :TIPO_EMAIL"
                   " AND LOWER(EMAIL) = LOWER(:EMAIL)"_s);
    Query qryInserirEmailEntidade(u"BEGIN\n"
                 "INSERT INTO KORVA_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"
                 " VALUES (KORVA_VEN.SQ_ENTIDADE_EMAIL.NEXTVAL, :ID_ENTIDADE, :TIPO_MAIL, :EMAIL);\n"
                 "COMMIT;\nEND;"_s);
    for (const auto& item : pListaNotificacoes) {
        const TNotificacoes& n = *item.objeto;
        QString lista = texto(n.destinatario).trimmed() + u";"_s;
        // The addresses come from a memo column, so line breaks typed between them are taken out
        // before the split. Empty parts, including the one after the added ';', are skipped in the
        // loop.
        lista.remove(u"\r\n"_s);
        for (const QString& parte : lista.split(u';')) {
            const QString email = parte.trimmed();
            if (email.isEmpty())
                continue;
            qryLocalizaEmailEntidade.close();
            qryLocalizaEmailEntidade.paramByName(u"ID_ENTIDADE"_s).setValue(n.chave.toDouble());
            qryLocalizaEmailEntidade.paramByName(u"TIPO_EMAIL"_s).setAsString(tipo);
            qryLocalizaEmailEntidade.paramByName(u"EMAIL"_s).setAsString(email);
            qryLocalizaEmailEntidade.open();
            if (!qryLocalizaEmailEntidade.eof())
                continue;
            try {
                qryInserirEmailEntidade.paramByName(u"ID_ENTIDADE"_s).setValue(n.chave.toDouble());
                qryInserirEmailEntidade.paramByName(u"TIPO_MAIL"_s).setAsString(tipo);
                qryInserirEmailEntidade.paramByName(u"EMAIL"_s).setAsString(email.toLower());
                qryInserirEmailEntidade.execSQL();
            } catch (const platform::db::Error&) {
                // A new address that cannot be stored does not stop the e-mail.
            }
        }
    }
}

// Runs the whole sending: confirm, collect, validate, save new addresses, queue. Validation comes
// before the first write, so a refused list leaves the database untouched and the window open for
// correction.
void TF_Notify::btnEnviarClick()
{
    using platform::ui::ModalResult;
    if (dialogs().confirm(u"Deseja Enviar as Notificações?"_s) != ModalResult::Yes)
        return;
    // A tick or address still being edited in the current row counts only after it is posted, and
    // the steps below read the dataset.
    d->qryDestinatario.post();
    if (!ExisteDestinatarioSelecionado()) {
        dialogs().warning(u"ATENÇÃO! Não existe(m) destinatário(s) selecionado(s). Por favor verifique."_s);
        return;
    }
    try {
        if (!d->listaNotificacoes)
            d->listaNotificacoes = std::make_unique<TListaNotificacoes>();
        alimentarListaNotificacoes();
        if (!validarListaDeEmail(*d->listaNotificacoes)) {
            d->listaNotificacoes.reset();
            return;
        }
        GravaEmailsEntidade(*d->listaNotificacoes);
        if (notificar(*d->listaNotificacoes))
            dialogs().warning(u"Notificações Geradas com Sucesso!"_s);
        d->listaNotificacoes.reset();
        close();
    } catch (const platform::db::Error& e) {
        // Dropping the partly filled list makes the next click start from an empty one instead of
        // adding the same recipients again. The window stays open.
        d->listaNotificacoes.reset();
        dialogs().warning(u"Erro: "_s + e.message());
    }
}
