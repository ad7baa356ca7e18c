#pragma once
// The e-mail queue (korva.notificacao and korva.notificacao_anexo) and its composer window.
// A caller describes each e-mail with TNotificacoes (recipient entity with its tags,
// attachments) and hands a list of them to TF_Notify::notificar, which replaces the tags,
// keeps the attachments meant for each recipient and queues the rows; an outside sender
// delivers them. Nothing here sends mail or reads the queue back.
#include "shell/C_Form5.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace platform::db { class MemTable; class Query; }

// An ordered list of (text, object) items; lookups by text ignore case. Objects are
// shared, so one attachment or entity can hang on several notifications.
template <class T>
class TListaObjetos {
public:
    struct Item {
        QString texto;
        std::shared_ptr<T> objeto;
    };

    void adiciona(const QString& texto, std::shared_ptr<T> objeto) { m_itens.push_back({texto, std::move(objeto)}); }
    int indiceDe(const QString& texto) const
    {
        for (size_t i = 0; i < m_itens.size(); ++i)
            if (m_itens[i].texto.compare(texto, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
    T* objetoDe(const QString& texto) const
    {
        const int i = indiceDe(texto);
        return i < 0 ? nullptr : m_itens[size_t(i)].objeto.get();
    }
    std::shared_ptr<T> compartilhado(const QString& texto) const
    {
        const int i = indiceDe(texto);
        return i < 0 ? nullptr : m_itens[size_t(i)].objeto;
    }
    void remove(int indice) { m_itens.erase(m_itens.begin() + indice); }
    void clear() { m_itens.clear(); }
    int count() const { return int(m_itens.size()); }
    bool isEmpty() const { return m_itens.empty(); }
    const Item& operator[](int i) const { return m_itens[size_t(i)]; }
    auto begin() const { return m_itens.begin(); }
    auto end() const { return m_itens.end(); }

private:
    std::vector<Item> m_itens;
};

// One substitution: the placeholder exactly as written in the texts ("<EMPRESA_CNPJ>")
// and its replacement.
class TTag {
public:
    QVariant variavel;
    QVariant valor;
};

// One attached file: its name shown to the recipient, its full path on this workstation,
// its size as display text, and the entity it is meant for (0 or unset: every recipient).
class TAnexo {
public:
    QVariant nomeArquivo;
    QVariant caminhoArquivo;
    QVariant tamanhoArquivo;
    QVariant idEntidade;
};

// The recipient entity (korva_ven.entidade.ID_ENTIDADE) with its tags, kept in the order
// added; the same placeholder may be added twice.
class TEntidade {
public:
    QVariant idEntidade;
    TListaObjetos<TTag> ListaTags;

    // Adds the tag under its placeholder's text; always answers false.
    bool adicionarTag(std::shared_ptr<TTag> tag);
    bool adicionarTag(const QVariant& variavel, const QVariant& valor);
};

// One e-mail before substitution.
class TNotificacoes {
public:
    QVariant chave;            // written to korva.notificacao.chave
    QVariant tabela;           // the table the e-mail is about ("KORVA_FIN.TITULO_RECEBER")
    QVariant remetente;
    QVariant destinatario;     // several addresses separated by ";"
    QVariant assunto;
    QVariant mensagem;
    QVariant nome;             // recipient name, for the composer's messages
    QVariant codigoEmpresa;
    QVariant idProcesso;       // korva.processo_notificacao
    TListaObjetos<TAnexo> ListaAnexos;   // item text: the file name
    std::shared_ptr<TEntidade> Entidade = std::make_shared<TEntidade>();
};

// Item text: the notification's chave as text.
using TListaNotificacoes = TListaObjetos<TNotificacoes>;

// The composer: one e-mail to the ticked recipient entities of one notification process.
// Also used without being shown, only for notificar and getTamanhoArquivoFormatado.
class TF_Notify : public TF_Single_Form5 {
public:
    explicit TF_Notify(QWidget* owner = nullptr);
    ~TF_Notify() override;

    // Queues every notification of the list in list order: the placeholders of the
    // entity's tags replaced in subject and message, "<LISTA_ANEXO>" set to the names of
    // the attachments meant for that entity, and the row and those attachments written in
    // one block that commits the connection, so the sender sees them together or not at all.
    // A failing notification is shown ("Erro ao gerar Notificação. Erro: ", or for an
    // attachment file that cannot be read "Erro ao gerar Anexo Notificação. Erro: ") and
    // the rest goes on. True when the last notification was written; false for an empty
    // list. A missing sequence KORVA.SQ_NOTIFICACAO raises to the caller.
    bool notificar(const TListaNotificacoes& pListaNotificacoes);

    // The size of the file as display text ("#.## Kb" and so on, decimal comma).
    static QString getTamanhoArquivoFormatado(const QString& Caminho);
    // The size in bytes, -1 when there is no such file.
    static qint64 TamanhoArquivoBytes(const QString& arquivo);
    // The text with every tag's placeholder replaced by its value (any letter case), tag
    // after tag in list order.
    static QString SubstituiVariavelMensagem(const TListaObjetos<TTag>& ListaTags, const QString& mensagemOriginal);
    // Valid e-mail address as the composer accepts it.
    static bool ValidaEmail(const QString& email);

    // Prepares the window for a process (1 finance: "FI" addresses, 2 purchasing: "CP"),
    // the table and company written to the notifications, and the caller's entities with
    // their tags (item text: the entity id); the caller shows it afterwards.
    void gerenciarNotificacoes(double idTipoProcesso, const QString& tabela,
                               const TListaObjetos<TEntidade>& ListaEntidade, double vCodigoEmpresa,
                               bool vExibiListaAnexos);
    bool adicionarAnexo(const TAnexo& anexo, double idEntidade);
    void removerAnexo(const QString& arquivo);
    void alimentarGridDestinatario(const TListaObjetos<TEntidade>& ListaEntidade);
    void alimentarListaNotificacoes();
    bool validarListaDeEmail(const TListaNotificacoes& pListaNotificacoes);
    void GravaEmailsEntidade(const TListaNotificacoes& pListaNotificacoes);
    bool ExisteDestinatarioSelecionado();

    void FormCreate();
    void FormShow();
    void btnEnviarClick();
    void btnEmailDestinatarioClick();
    void btnLocalizarAssuntoClick();
    void btnAnexarArquivoClick();
    void btnRemoverAnexoClick();
    void lvAnexosDblClick();
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();

    // What the tests and callers reach.
    platform::db::MemTable& qryDestinatario();
    platform::db::Query& qryRemetente();
    const TListaObjetos<TAnexo>& listaAnexos() const;   // the attachments of the e-mail (item text: the file name)

private:
    QString tipoEmailProcesso() const;   // "FI", "CP", or "" for another process

    struct Private;
    std::unique_ptr<Private> d;
};
