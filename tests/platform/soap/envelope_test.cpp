/*
 * Checks both directions of the SOAP envelope code against the types and interfaces of the test
 * module. The writing tests fill variables, pass their addresses to writeRequest and parse the
 * bytes again to inspect elements, namespaces and attributes. The reading tests hand a literal
 * reply to readResponse and look at the objects, out parameters or exceptions that result.
 * Registration must come first, so each test calls registra itself or gets it through gravar.
 */
#include "tests/platform/soap/SoapTeste.h"
#include "tests/platform/soap/TiposTeste.h"

#include "platform/soap/Envelope.h"
#include "platform/soap/Errors.h"

#include <gtest/gtest.h>

using namespace platform::soap;
using namespace teste_soap;

namespace {

// nome has to be an operation of the interface, because the returned pointer is dereferenced at
// once.
const OperationDecl& op(const InterfaceInfo& i, const char* nome)
{
    return *i.operation(nome);
}

// Covers the three states of an optional member: assigned a value, assigned empty or null, and
// never assigned. Ativo, Extra, Filhos and Nascimento stay unassigned so that tests can check for
// their absence.
std::unique_ptr<Pessoa2> pessoaDeExemplo()
{
    auto p = std::make_unique<Pessoa2>();
    p->Nome = QString();                 // assigned empty: written empty
    p->Idade = 42;
    p->Endereco = nullptr;               // assigned no object: the nil form
    p->Apelidos = std::vector<QString>{QStringLiteral("Zé"), QStringLiteral("Tião")};
    p->CorFavorita = Cor::VermelhoEscuro;
    std::vector<std::unique_ptr<Endereco2>> enderecos;
    auto e = std::make_unique<Endereco2>();
    // UF is left unassigned to show that omission also works inside array items.
    e->Cidade = QStringLiteral("Chapecó");
    enderecos.push_back(std::move(e));
    p->Enderecos = std::move(enderecos);
    // Kept as text, so the trailing zero of -12.50 has to survive the trip.
    p->Saldo = std::make_unique<TXSDecimal>(QStringLiteral("-12.50"));
    // Too large for 32 bits, so a narrowing anywhere on the way would show.
    p->Documento = qint64(12345678901234);
    // 0.1 has no exact binary form; the test expects the short text 0.1 and not a long run of
    // digits.
    p->Peso = 0.1;
    return p;
}

// Writes a Gravar request for a person the caller keeps owning. The argument must be the address
// of a unique_ptr, so dono holds the pointer for the call and releases it afterwards; without the
// release the object would be deleted twice.
QByteArray gravar(const InterfaceInfo& itf, const Pessoa2* pessoa)
{
    registra();
    std::unique_ptr<Pessoa2> dono(const_cast<Pessoa2*>(pessoa));
    QString senha = QStringLiteral("s3nh@");
    void* args[] = {&dono, &senha};
    QByteArray r = writeRequest(itf, op(itf, "Gravar"), args);
    (void)dono.release();
    return r;
}

// The person is written with only its assigned members, each in the namespace of the type that
// declares it: pessoa itself in the service namespace, Nome in Dominio.Pessoas and Cidade in
// Dominio.Enderecos.
TEST(EnvelopeDocumento, PessoaEnviadaSoComOQueFoiAtribuidoENosNamespacesDosTipos)
{
    const auto p = pessoaDeExemplo();
    const Xml x(gravar(IPessoasDoc_Info(), p.get()));
    ASSERT_TRUE(x.ok);
    const pugi::xml_node gravar = x.at("Envelope/Body/Gravar");
    ASSERT_TRUE(gravar);
    EXPECT_EQ(namespaceOf(gravar), NsServico);
    const pugi::xml_node pessoa = x.at("Envelope/Body/Gravar/pessoa");
    ASSERT_TRUE(pessoa);
    EXPECT_EQ(namespaceOf(pessoa), NsServico);

    // never assigned: left out
    EXPECT_FALSE(x.at("Envelope/Body/Gravar/pessoa/Ativo"));
    EXPECT_FALSE(x.at("Envelope/Body/Gravar/pessoa/Nascimento"));
    EXPECT_FALSE(x.at("Envelope/Body/Gravar/pessoa/Extra"));
    // assigned empty: written empty; members in the parameter's registered namespace
    const pugi::xml_node nome = x.at("Envelope/Body/Gravar/pessoa/Nome");
    // This has to come before the text check, since a missing node also yields an empty text.
    ASSERT_TRUE(nome);
    EXPECT_STREQ(nome.text().get(), "");
    EXPECT_EQ(namespaceOf(nome), NsPessoas);
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/pessoa/Idade").text().get(), "42");
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/pessoa/Documento").text().get(), "12345678901234");
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/pessoa/Peso").text().get(), "0.1");
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/pessoa/Saldo").text().get(), "-12.50");
    // A null object that was assigned still appears, marked nil, unlike the members above that
    // were never assigned.
    EXPECT_EQ(attr(x.at("Envelope/Body/Gravar/pessoa/Endereco"), "nil"), "true");
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/pessoa/CorFavorita").text().get(), "VermelhoEscuro");
    // arrays: one element per item under the registered item name
    ASSERT_EQ(x.count("Envelope/Body/Gravar/pessoa/Apelidos/string"), 2);
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/pessoa/Apelidos/string").text().get(), "Zé");
    const pugi::xml_node cidade = x.at("Envelope/Body/Gravar/pessoa/Enderecos/Endereco/Cidade");
    ASSERT_TRUE(cidade);
    EXPECT_STREQ(cidade.text().get(), "Chapecó");
    EXPECT_EQ(namespaceOf(cidade), NsEnderecos);
    EXPECT_FALSE(x.at("Envelope/Body/Gravar/pessoa/Enderecos/Endereco/UF"));
    EXPECT_STREQ(x.at("Envelope/Body/Gravar/senha").text().get(), "s3nh@");
    // document style carries no encoding types
    EXPECT_EQ(attr(x.at("Envelope/Body/Gravar/pessoa/Idade"), "type"), "");
}

// A null object parameter and a null required member both become an element with nil set to true.
// Plain members without Opt have no unassigned state, so they are written even when nothing was
// put in them.
TEST(EnvelopeDocumento, ObjetoAusenteVaiNaFormaNilEMembroObrigatorioSempreVai)
{
    registra();
    const InterfaceInfo& itf = IPessoasDoc_Info();
    {
        std::unique_ptr<Pessoa2> nenhuma;
        // A null string is still sent as an element, not dropped.
        QString senha;
        void* args[] = {&nenhuma, &senha};
        const Xml x(writeRequest(itf, op(itf, "Gravar"), args));
        EXPECT_EQ(attr(x.at("Envelope/Body/Gravar/pessoa"), "nil"), "true");
        EXPECT_TRUE(x.at("Envelope/Body/Gravar/senha"));
    }
    {
        auto reserva = std::make_unique<Reserva2>();   // nothing assigned
        void* args[] = {&reserva};
        const Xml x(writeRequest(itf, op(itf, "Reservar"), args));
        // Asserted first because the empty text expected next would also come from an absent
        // element.
        ASSERT_TRUE(x.at("Envelope/Body/Reservar/reserva/Codigo"));
        EXPECT_STREQ(x.at("Envelope/Body/Reservar/reserva/Codigo").text().get(), "");
        EXPECT_EQ(attr(x.at("Envelope/Body/Reservar/reserva/Destino"), "nil"), "true");
    }
}

TEST(EnvelopeDocumento, ParametrosEmOrdemComEnumeracaoPeloNomeEArrayComNomeDeItem)
{
    registra();
    const InterfaceInfo& itf = IPessoasDoc_Info();
    Cor cor = Cor::Verde;
    // The null string in the middle must still count as an item, giving three, and the last one
    // checks that markup characters are escaped when written.
    std::vector<QString> nomes{QStringLiteral("a"), QString(), QStringLiteral("<c&d>")};
    void* args[] = {&cor, &nomes};
    const Xml x(writeRequest(itf, op(itf, "Listar"), args));
    const pugi::xml_node listar = x.at("Envelope/Body/Listar");
    ASSERT_TRUE(listar);
    EXPECT_EQ(localOf(listar.first_child()), "cor");
    EXPECT_STREQ(listar.first_child().text().get(), "Verde");
    ASSERT_EQ(x.count("Envelope/Body/Listar/nomes/string"), 3);
    const pugi::xml_node ultimo = x.at("Envelope/Body/Listar/nomes").last_child();
    EXPECT_STREQ(ultimo.text().get(), "<c&d>");
    EXPECT_EQ(namespaceOf(ultimo), NsArrays);
}

// The same person through the remote-procedure interface: the operation element has the service's
// namespace, the parameters have none, and each checked element states its type.
TEST(EnvelopeRpc, ParametrosSemNamespaceComTiposEArraysCodificados)
{
    const auto p = pessoaDeExemplo();
    const Xml x(gravar(IPessoasRpc_Info(), p.get()));
    const pugi::xml_node gravar = x.at("Envelope/Body/Gravar");
    ASSERT_TRUE(gravar);
    EXPECT_EQ(namespaceOf(gravar), NsRpc);
    const pugi::xml_node pessoa = x.at("Envelope/Body/Gravar/pessoa");
    EXPECT_EQ(namespaceOf(pessoa), "");
    const std::string tipo = attr(pessoa, "type");
    // The writer may pick any prefix, so only the part after the colon is compared. Without a
    // colon, find would return npos and the substr below would take the whole text.
    ASSERT_NE(tipo.find(':'), std::string::npos);
    EXPECT_EQ(tipo.substr(tipo.find(':') + 1), "Pessoa");
    EXPECT_EQ(attr(x.at("Envelope/Body/Gravar/pessoa/Idade"), "type"), "xsd:int");
    const pugi::xml_node apelidos = x.at("Envelope/Body/Gravar/pessoa/Apelidos");
    EXPECT_EQ(attr(apelidos, "type"), "SOAP-ENC:Array");
    // The item count is part of the type: two nicknames give xsd:string[2].
    EXPECT_EQ(attr(apelidos, "arrayType"), "xsd:string[2]");
    EXPECT_EQ(attr(x.at("Envelope/Body/Gravar/senha"), "type"), "xsd:string");
}

// Reads one reply that mixes values, nil elements, absent elements and an unknown one, and checks
// that the three cases stay apart: absent leaves a member unspecified, nil makes it specified but
// null or empty, and an unknown element is skipped.
TEST(EnvelopeLeitura, NilAusenciaETodosOsTiposDeValor)
{
    registra();
    const InterfaceInfo& itf = IPessoasDoc_Info();
    const QByteArray resposta = envelope(
        "<BuscarResponse xmlns=\"http://tempuri.org/\"><BuscarResult xmlns:a=\"Dominio.Pessoas\">"
        "<a:Apelidos><b:string xmlns:b=\"x\">um</b:string><b:string xmlns:b=\"x\"> </b:string></a:Apelidos>"
        "<a:CorFavorita>Verde</a:CorFavorita>"
        "<a:Documento>-9000000000</a:Documento>"
        "<a:Endereco i:nil=\"true\" xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"/>"
        "<a:Enderecos><a:Endereco><a:Cidade>Lages</a:Cidade><a:UF i:nil=\"true\" "
        "xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\"/></a:Endereco></a:Enderecos>"
        "<a:Extra xsi:type=\"xsd:int\">7</a:Extra>"
        "<a:Filhos>-32768</a:Filhos>"
        "<a:Idade>0</a:Idade>"
        "<a:Nascimento>2024-02-29T13:45:00-03:00</a:Nascimento>"
        "<a:Nome xsi:nil=\"true\"/>"
        "<a:Desconhecido>ignorado</a:Desconhecido>"
        "<a:Saldo>1234.5600</a:Saldo>"
        "</BuscarResult></BuscarResponse>");
    int codigo = 1;
    // The input parameter still takes its place in the array, although the reply carries nothing
    // for it.
    void* args[] = {&codigo};
    std::unique_ptr<Pessoa2> p;
    readResponse(itf, op(itf, "Buscar"), resposta, args, &p);
    ASSERT_TRUE(p);
    EXPECT_FALSE(p->Ativo.specified());
    EXPECT_FALSE(p->Peso.specified());
    ASSERT_TRUE(p->Apelidos.specified());
    ASSERT_EQ(p->Apelidos->size(), 2u);
    // An item made of a single space must not be lost as insignificant whitespace.
    EXPECT_EQ((*p->Apelidos)[1], QStringLiteral(" "));
    EXPECT_EQ(*p->CorFavorita, Cor::Verde);
    EXPECT_EQ(*p->Documento, -9000000000LL);
    // Nil counts as received: the member is specified and holds a null pointer.
    EXPECT_TRUE(p->Endereco.specified());
    EXPECT_EQ(p->Endereco->get(), nullptr);
    ASSERT_EQ(p->Enderecos->size(), 1u);
    EXPECT_EQ(*(*p->Enderecos)[0]->Cidade, QStringLiteral("Lages"));
    EXPECT_TRUE((*p->Enderecos)[0]->UF.specified());
    EXPECT_TRUE((*p->Enderecos)[0]->UF->isNull());
    // Extra is a QVariant with no fixed type of its own; the reply gives one through xsi:type.
    EXPECT_EQ(p->Extra->toInt(), 7);
    // The lowest value a qint16 can hold, so the range check must accept its own limit.
    EXPECT_EQ(*p->Filhos, qint16(-32768));
    // Zero is a value like any other and must not be taken for an absent member.
    EXPECT_TRUE(p->Idade.specified());
    EXPECT_EQ(*p->Idade, 0);
    ASSERT_TRUE(p->Nascimento->get());
    // 13:45 at offset -03:00 is 16:45 UTC; the date is a leap day.
    EXPECT_EQ(p->Nascimento.value()->value().toUTC(), QDateTime(QDate(2024, 2, 29), QTime(16, 45), Qt::UTC));
    EXPECT_TRUE(p->Nome.specified());
    EXPECT_TRUE(p->Nome->isEmpty());
    EXPECT_EQ(p->Saldo.value()->text(), QStringLiteral("1234.5600"));
}

// The array items are only references: item href #1 points to the element with id 1, which stands
// beside the response element in the body. The reader has to follow them to get Ana and Rui.
TEST(EnvelopeLeitura, RpcSegueMultiReferenciasEOsItensTomamAClasseDoTipo)
{
    registra();
    const InterfaceInfo& itf = IPessoasRpc_Info();
    const QByteArray resposta = envelope(
        "<NS1:ListarResponse xmlns:NS1=\"urn:Teste-IPessoas\">"
        "<return xsi:type=\"SOAP-ENC:Array\" SOAP-ENC:arrayType=\"NS2:Pessoa[2]\">"
        "<item href=\"#1\"/><item href=\"#2\"/></return></NS1:ListarResponse>"
        "<NS2:Pessoa id=\"1\" xsi:type=\"NS2:Pessoa\"><Nome xsi:type=\"xsd:string\">Ana</Nome></NS2:Pessoa>"
        "<NS2:Pessoa id=\"2\" xsi:type=\"NS2:Pessoa\"><Nome xsi:type=\"xsd:string\">Rui</Nome>"
        "<Idade xsi:type=\"xsd:int\">30</Idade></NS2:Pessoa>",
        "xmlns:NS2=\"Dominio.Pessoas\"");
    Cor cor = Cor::Azul;
    std::vector<QString> nomes;
    // Both input parameters are passed in declared order even though only the result is read.
    void* args[] = {&cor, &nomes};
    Pessoas r;
    readResponse(itf, op(itf, "Listar"), resposta, args, &r);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(*r[0]->Nome, QStringLiteral("Ana"));
    EXPECT_EQ(*r[1]->Idade, 30);
    EXPECT_EQ(&r[0]->classInfo(), &Pessoa2::staticClassInfo());   // the type class, not the element's
}

// total starts at -1, so the 5 can only have come from the reply. The result pointer is null
// because Contar declares no result.
TEST(EnvelopeLeitura, ParametroDeSaidaVemDaResposta)
{
    registra();
    const InterfaceInfo& itf = IPessoasDoc_Info();
    QString filtro = QStringLiteral("x");
    int total = -1;
    void* args[] = {&filtro, &total};
    readResponse(itf, op(itf, "Contar"),
                 envelope("<ContarResponse xmlns=\"http://tempuri.org/\"><total>5</total></ContarResponse>"), args,
                 nullptr);
    EXPECT_EQ(total, 5);
}

// A Fault in the body must surface as an exception carrying its parts. The detail is the inner XML
// alone, without the detail element around it.
TEST(EnvelopeLeitura, FalhaSoapViraExcecaoComOTextoDaFalha)
{
    registra();
    const InterfaceInfo& itf = IPessoasDoc_Info();
    int codigo = 1;
    void* args[] = {&codigo};
    std::unique_ptr<Pessoa2> p;
    try {
        readResponse(itf, op(itf, "Buscar"),
                     envelope("<soap:Fault><faultcode>soap:Server</faultcode><faultstring>Pessoa 1 não existe"
                              "</faultstring><detail><x>1</x></detail></soap:Fault>"),
                     args, &p);
        // Reached only if readResponse returns normally. FAIL records the failure and leaves the
        // test, so it does not end up in the catch below.
        FAIL() << "no fault raised";
    } catch (const Fault& f) {
        EXPECT_EQ(f.message(), QStringLiteral("Pessoa 1 não existe"));
        EXPECT_EQ(f.faultCode(), QStringLiteral("soap:Server"));
        EXPECT_EQ(f.detail(), QStringLiteral("<x>1</x>"));
    }
}

// No2 holds another No2, so the nesting of the reply decides how deep the reader goes. Fifty
// levels must be read in full, while a hundred thousand must end in an ordinary reply error.
TEST(EnvelopeLeitura, TipoQueSeContemLidoEmProfundidadeEAninhamentoSemFimRecusado)
{
    registra();
    const InterfaceInfo& itf = IArvoreDoc_Info();
    // For two levels this builds a Filho with Nome n0 that encloses a Filho with Nome n1. Opening
    // and closing tags are gathered separately so the nesting needs no recursion here.
    const auto resposta = [](int niveis) {
        std::string abre, fecha;
        for (int i = 0; i < niveis; ++i) {
            abre += "<Filho><Nome>n" + std::to_string(i) + "</Nome>";
            fecha += "</Filho>";
        }
        return envelope("<ArvoreResponse><ArvoreResult>" + abre + fecha + "</ArvoreResult></ArvoreResponse>");
    };
    std::unique_ptr<No2> raiz;
    // Arvore has no parameters, so the argument array is empty.
    readResponse(itf, op(itf, "Arvore"), resposta(50), {}, &raiz);
    int niveis = 0;
    // Each step to an existing child adds one. The root itself is not counted, so the total equals
    // the number of Filho elements sent.
    for (const No2* n = raiz.get(); n && n->Filho.specified() && n->Filho.value(); n = n->Filho.value().get())
        ++niveis;
    EXPECT_EQ(niveis, 50);

    try {
        readResponse(itf, op(itf, "Arvore"), resposta(100000), {}, &raiz);
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Reply);
        EXPECT_TRUE(e.message().contains(QStringLiteral("aninhada demais"))) << e.what();
    }
}

// One bad reply: a label for failure output, the raw bytes, and a piece of text the error message
// must contain.
struct RespostaRuim {
    const char* nome;
    std::string corpo;
    const char* trechoDaMensagem;
};

// Carries no state of its own; it only ties the parameter type to the test below.
class RespostaQueNaoServe : public ::testing::TestWithParam<RespostaRuim> {};

// Every case must raise an Error of kind Reply whose message contains the expected fragment. Any
// other exception type is not caught here and fails the test.
TEST_P(RespostaQueNaoServe, DaErroClaroSemLerAlemDaResposta)
{
    registra();
    const InterfaceInfo& itf = IPessoasDoc_Info();
    int codigo = 1;
    void* args[] = {&codigo};
    std::unique_ptr<Pessoa2> p;
    const std::string& corpo = GetParam().corpo;
    // The reply is handed over without a terminating zero: the reader must stop at its end.
    QByteArray semFim(corpo.data(), qsizetype(corpo.size()));
    semFim.append("<garbage that is not part of the reply>");
    semFim.truncate(qsizetype(corpo.size()));
    try {
        readResponse(itf, op(itf, "Buscar"), semFim, args, &p);
        FAIL() << GetParam().nome;
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), Error::Kind::Reply) << GetParam().nome;
        // The fragment is UTF-8 source text, so it is decoded before the search; accented words
        // would not match otherwise.
        EXPECT_TRUE(e.message().contains(QString::fromUtf8(GetParam().trechoDaMensagem)))
            << GetParam().nome << ": " << e.what();
    }
}

// The cases go from text that is no envelope, through envelopes lacking a body, response or
// result, to values that do not fit their member. For the latter the message must name the member,
// as in BuscarResult/Idade. 32768 is one above the qint16 maximum, and 99999999999 exceeds the int
// maximum of 2147483647. The last case refers to an id that no element has. The prefix matches the
// suite name above, so a filter on EnvelopeLeitura* runs these too.
INSTANTIATE_TEST_SUITE_P(EnvelopeLeitura, RespostaQueNaoServe, ::testing::ValuesIn(std::vector<RespostaRuim>{
    {"html", "<html><body>Service Unavailable</body></html>", "não é um envelope SOAP"},
    {"vazia", "", "não é um envelope SOAP"},
    {"texto", "OK", "não é um envelope SOAP"},
    {"truncada", envelope("<BuscarResponse xmlns=\"http://tempuri.org/\"><BuscarResult><Nome>A").toStdString(),
     "não é um envelope SOAP"},
    {"cortada no meio do nome", std::string("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><so"),
     "não é um envelope SOAP"},
    {"envelope de outro namespace", "<Envelope xmlns=\"urn:outro\"><Body/></Envelope>", "não é um envelope SOAP"},
    {"sem corpo", "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"/>", "Body"},
    {"corpo vazio", envelope("").toStdString(), "Buscar"},
    {"sem o resultado", envelope("<BuscarResponse xmlns=\"http://tempuri.org/\"/>").toStdString(), "BuscarResult"},
    {"inteiro inválido",
     envelope("<BuscarResponse><BuscarResult><Idade>12a</Idade></BuscarResult></BuscarResponse>").toStdString(),
     "BuscarResult/Idade"},
    {"inteiro grande demais",
     envelope("<BuscarResponse><BuscarResult><Idade>99999999999</Idade></BuscarResult></BuscarResponse>").toStdString(),
     "Idade"},
    {"inteiro curto grande demais",
     envelope("<BuscarResponse><BuscarResult><Filhos>32768</Filhos></BuscarResult></BuscarResponse>").toStdString(),
     "Filhos"},
    {"enumeração desconhecida",
     envelope("<BuscarResponse><BuscarResult><CorFavorita>Roxo</CorFavorita></BuscarResult></BuscarResponse>")
         .toStdString(),
     "CorFavorita"},
    {"decimal inválido",
     envelope("<BuscarResponse><BuscarResult><Saldo>1,5</Saldo></BuscarResult></BuscarResponse>").toStdString(),
     "Saldo"},
    {"data inválida",
     envelope("<BuscarResponse><BuscarResult><Nascimento>ontem</Nascimento></BuscarResult></BuscarResponse>")
         .toStdString(),
     "Nascimento"},
    {"referência a elemento que não veio",
     envelope("<BuscarResponse><BuscarResult href=\"#9\"/></BuscarResponse>").toStdString(), "#9"},
}));

} // namespace
