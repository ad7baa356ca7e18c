#include "tests/support/manager/FakeManager.h"

#include "tests/support/soap/LoopbackServer.h"

#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

#include <deque>
#include <map>

namespace korva::test {

QString DecodificaFormulario(const QByteArray& valor)
{
    QByteArray v = valor;
    v.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(v));
}

namespace {

QMap<QString, QString> LeCampos(const QByteArray& texto, QMap<QString, QString> campos = {})
{
    for (const QByteArray& par : texto.split('&')) {
        if (par.isEmpty())
            continue;
        const qsizetype igual = par.indexOf('=');
        const QByteArray nome = igual < 0 ? par : par.left(igual);
        campos.insert(DecodificaFormulario(nome), igual < 0 ? QString() : DecodificaFormulario(par.mid(igual + 1)));
    }
    return campos;
}

QByteArray Cabecalho(const httplib::Request& req, const char* nome)
{
    return req.has_header(nome) ? QByteArray::fromStdString(req.get_header_value(nome)) : QByteArray();
}

} // namespace

struct FakeManager::Private {
    LoopbackServer servidor;
    mutable QMutex mutex;
    QList<CredencialManager> credenciais;
    QList<DocumentoManager> documentos;
    std::map<QString, std::deque<RespostaManager>> roteiro;
    QList<RequisicaoManager> requisicoes;
    FakeManager* dono = nullptr;

    bool autentica(RequisicaoManager& r) const
    {
        CredencialManager c;
        if (!r.cookie.isEmpty()) {
            // The HTTP layer hands header values over percent-decoded: the fields are found
            // by their names in their order, the password running to the closing ";".
            const QString valor = QString::fromUtf8(r.cookie);
            const QStringList marcas{QStringLiteral("ManagerAPIWeb=cnpj="), QStringLiteral("&grupo="),
                                     QStringLiteral("&usuario="), QStringLiteral("&senha=")};
            QList<qsizetype> pos;
            qsizetype de = 0;
            for (const QString& m : marcas) {
                const qsizetype p = valor.indexOf(m, de);
                if (p < 0)
                    return false;
                pos << p;
                de = p + m.size();
            }
            const qsizetype fim = valor.lastIndexOf(u';');
            if (fim < de)
                return false;
            auto campo = [&](int i, qsizetype ate) { return valor.mid(pos[i] + marcas[i].size(), ate - pos[i] - marcas[i].size()); };
            c = {campo(0, pos[1]), campo(1, pos[2]), campo(2, pos[3]), campo(3, fim)};
        } else if (r.authorization.startsWith("Basic ")) {
            const QString par = QString::fromUtf8(QByteArray::fromBase64(r.authorization.mid(6)));
            const qsizetype dois = par.indexOf(u':');
            if (dois < 0)
                return false;
            c = {QString::fromUtf8(r.cnpj), QString::fromUtf8(r.grupo), par.left(dois), par.mid(dois + 1)};
        } else {
            return false;
        }
        for (const CredencialManager& a : credenciais)
            if (a.cnpj == c.cnpj && a.grupo == c.grupo && a.usuario == c.usuario && a.senha == c.senha)
                return true;
        return false;
    }

    const DocumentoManager* doc(const QString& chave) const
    {
        for (const DocumentoManager& d : documentos)
            if (d.chave == chave)
                return &d;
        return nullptr;
    }

    // The manager's own answer from the document table.
    RespostaManager responde(const RequisicaoManager& r)
    {
        const QString d = dono->delimitador;
        auto texto = [](const QString& t) { return RespostaManager{200, t.toUtf8(), false}; };
        const QString tipo = r.caminho.section(u'/', 2, 2);     // nfe, cte, ...
        const QString operacao = r.caminho.section(u'/', 3, 3);
        if (operacao == QLatin1String("importa")) {
            const QString xml = r.campos.value(QStringLiteral("arquivo"));
            const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("<chNFe>(\\d{44})</chNFe>")).match(xml);
            if (!xml.contains(QLatin1String("<nfeProc")) || !m.hasMatch())
                return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdManNFeImportaException") + d
                             + QStringLiteral("Arquivo XML inválido"));
            if (!doc(m.captured(1)))
                documentos.append(DocumentoManager{m.captured(1), QStringLiteral("AUTORIZADA"), QStringLiteral("100"), {}, {}, {}, xml});
            return texto(QStringLiteral("OK"));
        }
        if (operacao == QLatin1String("envia") && r.campos.value(QStringLiteral("arquivo")) == QLatin1String("Documento=dfe"))
            return texto(QStringLiteral("137") + d + QStringLiteral("Nenhum documento localizado para o destinatário"));
        const QString chave = r.campos.value(QStringLiteral("ChaveNota"),
                                             r.campos.value(QStringLiteral("Filtro")).section(u'=', 1));
        if (operacao == QLatin1String("consulta") || operacao == QLatin1String("xml")) {
            const DocumentoManager* achado = doc(chave);
            if (!achado)
                return texto(QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdMan%1HandleNotFoundException").arg(tipo.toUpper())
                             + d + QStringLiteral("Documento não encontrado: ") + chave);
            if (operacao == QLatin1String("xml"))
                return texto(achado->xml);
            QStringList linha;
            for (const QString& campo : r.campos.value(QStringLiteral("Campos")).split(u',')) {
                const QString c = campo.trimmed().toLower();
                linha << (c == QLatin1String("chave")       ? achado->chave
                          : c == QLatin1String("cstat")     ? achado->cstat
                          : c == QLatin1String("situacao")  ? achado->situacao
                          : c == QLatin1String("xmotivo") || c == QLatin1String("motivo") ? achado->motivo
                          : c == QLatin1String("nnf") || c == QLatin1String("numero") ? achado->numero
                          : c == QLatin1String("serie")     ? achado->serie
                                                            : QString());
            }
            return texto(linha.join(d));
        }
        return RespostaManager{404, "<html><head><title>404</title></head><body><h1>Not Found</h1></body></html>", false};
    }

    void atende(const httplib::Request& req, httplib::Response& res)
    {
        RequisicaoManager r;
        r.metodo = QString::fromStdString(req.method);
        r.caminho = QString::fromStdString(req.path);
        r.corpo = QByteArray::fromStdString(req.body);
        r.cookie = Cabecalho(req, "Cookie");
        r.authorization = Cabecalho(req, "Authorization");
        r.cnpj = Cabecalho(req, "cnpj");
        r.grupo = Cabecalho(req, "grupo");
        r.encode = Cabecalho(req, "encode");
        r.contentType = Cabecalho(req, "Content-Type");
        for (const auto& [nome, valor] : req.params)
            r.campos.insert(QString::fromStdString(nome), QString::fromStdString(valor));
        QStringList consulta;
        for (const auto& [nome, valor] : req.params)
            consulta << QString::fromStdString(nome + "=" + valor);
        r.consulta = consulta.join(u'&');
        if (r.metodo == QLatin1String("POST"))
            r.campos = LeCampos(r.corpo, r.campos);

        RespostaManager resposta;
        {
            QMutexLocker trava(&mutex);
            r.autenticada = autentica(r);
            requisicoes.append(r);
            const QString d = dono->delimitador;
            auto roteirizada = roteiro.find(r.caminho);
            if (roteirizada != roteiro.end() && !roteirizada->second.empty()) {
                resposta = roteirizada->second.front();
                if (roteirizada->second.size() > 1)
                    roteirizada->second.pop_front();
            } else if (!r.autenticada) {
                resposta = {200,
                            (QStringLiteral("EXCEPTION") + d + QStringLiteral("EspdAPIWebAuthenticationException") + d
                             + QStringLiteral("Usuário ou senha inválidos"))
                                .toUtf8(),
                            false};
            } else {
                resposta = responde(r);
            }
        }
        res.status = resposta.status;
        if (resposta.cortada) {
            const std::string parte = resposta.corpo.left(resposta.corpo.size() / 2).toStdString();
            res.set_content_provider(size_t(resposta.corpo.size()) + 100, "text/html",
                                     [parte](size_t, size_t, httplib::DataSink& sink) {
                                         sink.write(parte.data(), parte.size());
                                         return false;
                                     });
            return;
        }
        res.set_content(resposta.corpo.toStdString(), "text/html; charset=utf-8");
    }
};

FakeManager::FakeManager() : d(std::make_unique<Private>())
{
    d->dono = this;
    auto atende = [this](const httplib::Request& req, httplib::Response& res) { d->atende(req, res); };
    d->servidor.server().Get(R"(/.*)", atende);
    d->servidor.server().Post(R"(/.*)", atende);
    d->servidor.start();
}

FakeManager::~FakeManager() = default;

QString FakeManager::host() const { return QStringLiteral("127.0.0.1"); }
QString FakeManager::porta() const { return QString::number(d->servidor.port()); }
QString FakeManager::base() const { return d->servidor.base(); }

void FakeManager::aceita(const CredencialManager& c)
{
    QMutexLocker trava(&d->mutex);
    d->credenciais.append(c);
}

void FakeManager::documento(const DocumentoManager& doc)
{
    QMutexLocker trava(&d->mutex);
    d->documentos.append(doc);
}

void FakeManager::responde(const QString& caminho, const QStringList& textos)
{
    QList<RespostaManager> r;
    for (const QString& t : textos)
        r.append({200, t.toUtf8(), false});
    responde(caminho, r);
}

void FakeManager::responde(const QString& caminho, const QList<RespostaManager>& respostas)
{
    QMutexLocker trava(&d->mutex);
    d->roteiro[caminho] = std::deque<RespostaManager>(respostas.begin(), respostas.end());
}

QList<RequisicaoManager> FakeManager::requisicoes() const
{
    QMutexLocker trava(&d->mutex);
    return d->requisicoes;
}

QList<DocumentoManager> FakeManager::documentos() const
{
    QMutexLocker trava(&d->mutex);
    return d->documentos;
}

} // namespace korva::test
