#include "module/Library.h"

#include "printing/OperacoesImpressaoLista.h"
#include "printing/FormularioGerenciador.h"
#include "printing/documentos/OperacoesDocumentos.h"

#include "shell/C_EntryGridComum.h"
#include "shell/C_PesquisaGlobal.h"
#include "shell/C_PesquisaGlobal2.h"
#include "shell/C_PesquisaGlobal5.h"
#include "shell/C_PesquisaGlobal5Report.h"
#include "shell/U_Datamodule_Library.h"
#include "shell/U_Erro.h"
#include "shell/U_KORVA.h"

#include "boletos/U_Banco.h"
#include "connectors/InterfacesSoap.h"
#include "edoc/gerenciador/U_eDoc.h"
#include "edoc/nfe/PaginaNFe.h"
#include "edoc/cte/PaginaCTe.h"
#include "edoc/mdfe/PaginaMDFe.h"
#include "edoc/nfse/PaginaNFSe.h"
#include "edoc/pdv/PontoDeVenda.h"
#include "incoming_invoice/titulos/AbaTitulosPagar.h"
#include "incoming_invoice/titulos/NotaEntradaContrato.h"
#include "incoming_invoice/fechamento/NotaEntradaFechamento.h"
#include "incoming_invoice/titulos/NotaEntradaComissao.h"
#include "incoming_invoice/titulos/NotaEntradaCusto.h"
#include "invoice_items/ordens/NotaEntradaOrdens.h"
#include "xml_import/mde/ConsultaSefazChave.h"
#include "xml_import/mde/ImportacaoXMLLista.h"
#include "incoming_invoice/documentos/AbasDocumentos.h"
#include "transport_service/TransportService.h"
#include "xml_import/ImportacaoXmlAutomatica.h"

#include "platform/db/Database.h"
#include "platform/db/Errors.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Firewall.h"
#include "platform/ui/Form.h"
#include "platform/ui/Language.h"

#include <QApplication>
#include <QFileInfo>
#include <QPointer>
#include <QTimer>
#include <vector>

namespace korva::modulo {

namespace {

bool inicializado = false;

// What the module's application object owns: windows created "by the application" that
// no one else frees (the windows opened without waiting, the report search dialog).
// Never destroyed: the module's finalisation may still walk it after other statics went.
std::vector<QPointer<QWidget>>& janelasDaAplicacao()
{
    static auto* janelas = new std::vector<QPointer<QWidget>>;
    return *janelas;
}

QPointer<platform::ui::Form> F_Nota_Entrada_Novo;
QPointer<QWidget> editorAberto;
// The report search dialog goes with the application object, not with LibExit's list.
QPointer<QWidget> pesquisaRelatorio;

template <class T>
void libera(T*& global)
{
    T* instancia = global;
    global = nullptr;
    delete instancia;
}

} // namespace

void RegistraNaAplicacao(QWidget* janela)
{
    auto& janelas = janelasDaAplicacao();
    std::erase_if(janelas, [](const QPointer<QWidget>& p) { return p.isNull(); });
    janelas.emplace_back(janela);
}

void LiberaJanelasDaAplicacao()
{
    auto janelas = std::move(janelasDaAplicacao());
    janelasDaAplicacao().clear();
    for (auto it = janelas.rbegin(); it != janelas.rend(); ++it)
        delete it->data();
    if (!pesquisaRelatorio)
        F_PesquisaGlobal5Report = nullptr;
}

void Inicializa()
{
    if (inicializado)
        return;
    F_PesquisaGlobal.preparaSobDemanda();
    F_PesquisaGlobal2.preparaSobDemanda();
    F_PesquisaGlobal5.preparaSobDemanda();
    // Goes with the application's windows once built (LiberaJanelasDaAplicacao deletes it).
    F_PesquisaGlobal5Report.preparaSobDemanda([](TF_PesquisaGlobal5Report* janela) {
        pesquisaRelatorio = janela;
        RegistraNaAplicacao(janela);
    });
    F_Erro = new TF_Erro(nullptr);
    DataModule_Library = new TDataModule_Library(nullptr);
    connectors::InicializaInterfacesSoap();
    RegistraCadastroBancos();
    AbaTitulosPagar::Registra();
    AbaContratoDespesa::Registra();
    FechamentoNotaEntrada::Registra();
    AbaCustoNota::Registra();
    AbaComissaoNota::Registra();
    AbaOrdensNota::Registra();
    OperacoesImportacaoXML::Registra();
    xml_import::RegistraJanelasMapeamento();
    ConsultaSefazChave::Registra();
    RegistraAbasDocumentos();
    impressao::RegistraOperacoesLista();
    impressao::RegistraFormularioGerenciador();
    documentos::RegistraOperacoesDocumentos();
    edoc::RegistraNFe();
    edoc::RegistraPontoDeVenda();
    // The kinds' pages follow the window's own in this order: CT-e and trip, NFS-e, MDF-e.
    edoc::RegistraCTe();
    edoc::RegistraNFSe();
    edoc::RegistraMDFe();
    transport_service::InicializaModulos();
    // The short date format of the module's format settings is "dd/mm/yyyy" already
    // (platform::text::formatSettings), whatever the machine's locale.
    inicializado = true;
}

bool Inicializado() { return inicializado; }

QStringList LeLinhasTransferencia(platform::db::Database& db)
{
    platform::db::Query q;
    q.setDatabaseName(db.alias());
    q.sql().add(QStringLiteral("select * from korva.korva_session where name like '*BDE*%' order by n_value"));
    q.open();
    QStringList linhas;
    for (q.first(); !q.eof(); q.next()) {
        QString nome = q.fieldByName(QStringLiteral("NAME")).asString();
        nome.remove(QStringLiteral("*BDE*"));
        linhas << nome + u'=' + q.fieldByName(QStringLiteral("C_VALUE")).asString();
    }
    return linhas;
}

void DBSync(platform::db::Connection* conexao)
{
    Inicializa();
    if (!conexao)
        throw platform::db::Error(QStringLiteral("DBSync: a conexão do banco de dados não foi informada."));

    platform::ui::setExceptionHandler([](std::exception_ptr e) {
        if (F_Erro)
            F_Erro->Translate(nullptr, e);
        else
            platform::ui::dialogs().error(platform::ui::exceptionMessage(e));
    });

    platform::db::Database& db = DataModule_Library->Database1();
    db.closeDatasets();
    db.close();
    db.adopt(conexao);

    QStringList linhas = LeLinhasTransferencia(db);
    // A host that keeps the password out of the database hands it over in memory, on the
    // connection itself, and leaves the PASSWORD row empty.
    const QString chaveSenha = QStringLiteral("*BDE*PASSWORD");
    if (conexao->session().packageState.contains(chaveSenha)) {
        const QString senha = conexao->session().packageState.take(chaveSenha).toString();
        for (QString& linha : linhas)
            if (linha == QStringLiteral("PASSWORD="))
                linha += senha;
    }
    {
        platform::db::Query apaga;
        apaga.setDatabaseName(db.alias());
        apaga.sql().add(QStringLiteral("delete korva.korva_session where name like '*BDE*%'"));
        apaga.execSQL();
    }

    db.adopt(nullptr);
    db.setParams(linhas);
    db.adopt(conexao);

    const int idioma = platform::text::StrToIntDef(db.param(QStringLiteral("LANGUAGE")), 1);
    DataModule_Library->siLangDispatcher_Main().setLanguage(idioma);
    platform::ui::loadQtTranslations(DataModule_Library->siLangDispatcher_Main().language());
}

bool RelogiosConferem(const QDateTime& servidor, const QDateTime& local)
{
    constexpr qint64 tolerancia = 3 * 60 * 60 * 1000;   // 0.125 day
    const qint64 diferenca = servidor.toMSecsSinceEpoch() - local.toMSecsSinceEpoch();
    return diferenca <= tolerancia && -diferenca <= tolerancia;
}

void Ex_F_Nota_Entrada_Novo(bool modal)
{
    Inicializa();
    platform::ui::Form* janela = CriaF_Nota_Entrada_Novo();
    F_Nota_Entrada_Novo = janela;
    if (!modal) {
        if (F_Nota_Entrada_Novo)
            F_Nota_Entrada_Novo->showForm();
        return;
    }
    struct Libera {
        QPointer<platform::ui::Form> janela;
        ~Libera()
        {
            delete janela.data();
            F_Nota_Entrada_Novo = nullptr;
        }
    } libera{janela};
    if (!F_Nota_Entrada_Novo)
        return;   // the window refused to open and closed itself
    if (!RelogiosConferem(DataHoraServidor(), QDateTime::currentDateTime()))
        platform::ui::dialogs().message(platform::ui::MsgKind::Warning, mensagemRelogio, platform::ui::Buttons::Ok);
    else
        janela->showModal();
}

void LibExit()
{
    F_PesquisaGlobal.liberaSobDemanda();
    F_PesquisaGlobal2.liberaSobDemanda();
    F_PesquisaGlobal5.liberaSobDemanda();
    libera(F_Erro);
    libera(DataModule_Library);
    // The module's application object ends with the module: the windows it still holds
    // (opened without waiting) go now, while their code is still loaded.
    LiberaJanelasDaAplicacao();
    if (inicializado) {
        platform::ui::setExceptionHandler({});
        transport_service::FinalizaModulos();
    }
    platform::ui::unloadQtTranslations();
    inicializado = false;
}

// The list window an editor is opened from, created for one call and freed with whatever it
// opened when the call returns.
struct ListaDoEditor {
    QPointer<platform::ui::Form> janela;
    ListaDoEditor()
    {
        Inicializa();
        janela = CriaF_Nota_Entrada_Novo();
        F_Nota_Entrada_Novo = janela.data();
    }
    ~ListaDoEditor()
    {
        editorAberto = nullptr;
        delete janela.data();
        F_Nota_Entrada_Novo = nullptr;
    }
};

void AbreEditorNota(double sequencial)
{
    ListaDoEditor lista;
    if (!F_Nota_Entrada_Novo)
        return;
    AbreNotaNoEditor(lista.janela, sequencial, [](QWidget* editor) { editorAberto = editor; });
}

namespace {

// The text of what --import-xml names: a file (read as xml_import::LeArquivoDocumento
// allows, decoded as the import decodes every file) or, when no file has that name, the
// access key of a stored document.
QString TextoParaImportar(const QString& documento)
{
    if (documento.trimmed().isEmpty())
        throw platform::db::Error(QStringLiteral("Informe o arquivo XML ou a chave de acesso do documento a importar."));
    return xml_import::TextoDoDocumento(documento);
}

} // namespace

void AbreGerenciadorEDoc(const QString& documento)
{
    const QString tipo = documento.section(u':', 0, 0).trimmed().toLower();
    // nfe:ID, cte:ID[,ID...] (key 15, the CT-e tab), viagem:ID (key 14, the trip tab) or
    // mdfe:ID[,ID...] (key 16, the MDF-e tab).
    QList<int> ids;
    for (const QString& parte : documento.section(u':', 1).split(u',')) {
        bool ok = false;
        const int id = parte.trimmed().toInt(&ok);
        if (!ok || id <= 0) {
            ids.clear();
            break;
        }
        ids << id;
    }
    const bool varios = tipo == QLatin1String("cte") || tipo == QLatin1String("mdfe") || tipo == QLatin1String("nfse");
    const bool valido = !ids.isEmpty() && (varios || ids.size() == 1)
                        && (tipo == QLatin1String("nfe") || varios || tipo == QLatin1String("viagem") || tipo == QLatin1String("romaneio"));
    if (!valido)
        throw platform::db::Error(QStringLiteral("--edoc espera nfe:ID, cte:ID[,ID...], viagem:ID, mdfe:ID[,ID...], romaneio:ID ou nfse:ID[,ID...], não \"%1\"").arg(documento));
    F_eDoc = new TF_eDoc(nullptr);
    struct Libera {
        ~Libera()
        {
            editorAberto = nullptr;
            delete F_eDoc;
            F_eDoc = nullptr;
        }
    } libera;
    editorAberto = F_eDoc;
    if (tipo == QLatin1String("nfe")) {
        F_eDoc->gerenciarNFe(ids.first());
        return;
    }
    // nfse:ID[,ID...]: the service invoices, listed under key 21, on the NFS-e page.
    if (tipo == QLatin1String("nfse")) {
        LimpaClausulaIn(21);
        for (int id : ids)
            InsereClausulaIn(21, id);
        edoc::nfse(*F_eDoc).gerenciarNFSe(21);
        LimpaClausulaIn(21);
        return;
    }
    // romaneio:ID: the load's NF-e (key 14) on the load page, with its manifests beside it.
    const int chave = tipo == QLatin1String("cte") ? 15 : tipo == QLatin1String("mdfe") ? 16 : 14;
    LimpaClausulaIn(chave);
    for (int id : ids)
        InsereClausulaIn(chave, id);
    if (tipo == QLatin1String("cte"))
        edoc::cte(*F_eDoc).gerenciarCTe();
    else if (tipo == QLatin1String("mdfe"))
        edoc::mdfe(*F_eDoc).gerenciarMDFe();
    else if (tipo == QLatin1String("romaneio"))
        F_eDoc->gerenciarRomaneio();
    else
        edoc::cte(*F_eDoc).gerenciarViagem();
    LimpaClausulaIn(chave);
}

QString ImportaXml(const QString& documento)
{
    // No list window: the import hands its invoice to the list's query and editor alone.
    Inicializa();
    // The unseen import stands for the list's "&Novo": the user needs its insert right.
    if (DireitosNavegacao(QStringLiteral("TF_Nota_Entrada_Novo")).NO_Insert)
        throw platform::db::Error(QStringLiteral("Usuário sem permissão para incluir registros nesta tela!"));
    const xml_import::ResultadoImportacaoXml r =
        xml_import::ImportaDocumento(TextoParaImportar(documento), EmpresaAtual().toDouble());
    if (!r.erros.isEmpty())
        throw platform::db::Error(r.erros.join(u'\n'));
    return r.numero + u' ' + QString::number(qlonglong(r.sequencial));
}

void AbreItemNota(double sequencial, double item)
{
    ListaDoEditor lista;
    if (!F_Nota_Entrada_Novo)
        return;
    QString erro;
    AbreNotaNoEditor(lista.janela, sequencial, [&erro, item](QWidget* editor) {
        editorAberto = editor;
        QPointer<QWidget> e(editor);
        QTimer::singleShot(0, editor, [e, item, &erro] {
            try {
                AbreItemNoEditor(e, item, [](QWidget* w) { editorAberto = w; });
            } catch (const std::exception& x) {
                erro = QString::fromUtf8(x.what());
            }
            editorAberto = e.data();
            if (!erro.isEmpty() && e) {
                FechaSemPerguntas(e);
                if (auto* f = dynamic_cast<platform::ui::Form*>(e.data()))
                    f->closeForm();
            }
        });
    });
    if (!erro.isEmpty())
        throw platform::db::Error(erro);
}

QWidget* JanelaAberta()
{
    if (editorAberto)
        return editorAberto.data();
    return F_Nota_Entrada_Novo.data();
}

} // namespace korva::modulo
