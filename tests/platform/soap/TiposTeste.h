#pragma once
// A small module of types and two interfaces (document and remote-procedure style) that
// the runtime's tests send and read: every kind of value, optional and required members,
// a type class with its element class.
#include "platform/soap/Registry.h"
#include "platform/soap/Types.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

namespace teste_soap {

enum class Cor : int { Azul = 0, Verde = 1, VermelhoEscuro = 2 };

} // namespace teste_soap

KORVA_SOAP_DECLARE_ENUM(teste_soap::Cor)

namespace teste_soap {

using platform::soap::Opt;

inline constexpr const char* Modulo = "TesteSoap";
inline constexpr const char* NsServico = "http://tempuri.org/";
inline constexpr const char* NsPessoas = "Dominio.Pessoas";
inline constexpr const char* NsEnderecos = "Dominio.Enderecos";
inline constexpr const char* NsArrays = "http://schemas.microsoft.com/2003/10/Serialization/Arrays";
inline constexpr const char* NsRpc = "urn:Teste-IPessoas";

class Endereco2 : public platform::soap::TRemotable {
public:
    Opt<QString> Cidade;
    Opt<QString> UF;
    KORVA_SOAP_CLASS(Endereco2)
};

class Endereco : public Endereco2 {
    KORVA_SOAP_CLASS(Endereco)
};

class Pessoa2 : public platform::soap::TRemotable {
public:
    Opt<bool> Ativo;
    Opt<std::vector<QString>> Apelidos;
    Opt<Cor> CorFavorita;
    Opt<qint64> Documento;
    Opt<std::unique_ptr<Endereco2>> Endereco;
    Opt<std::vector<std::unique_ptr<Endereco2>>> Enderecos;
    Opt<QVariant> Extra;
    Opt<qint16> Filhos;
    Opt<int> Idade;
    Opt<std::unique_ptr<platform::soap::TXSDateTime>> Nascimento;
    Opt<QString> Nome;
    Opt<double> Peso;
    Opt<std::unique_ptr<platform::soap::TXSDecimal>> Saldo;
    KORVA_SOAP_CLASS(Pessoa2)
};

class Pessoa : public Pessoa2 {
    KORVA_SOAP_CLASS(Pessoa)
};

// Required members: always written, a missing object in the nil form.
class Reserva2 : public platform::soap::TRemotable {
public:
    QString Codigo;
    std::unique_ptr<Endereco2> Destino;
    KORVA_SOAP_CLASS(Reserva2)
};

// A type that holds itself (a vehicle and its trailers, a person and its account holder).
class No2 : public platform::soap::TRemotable {
public:
    Opt<QString> Nome;
    Opt<std::unique_ptr<No2>> Filho;
    KORVA_SOAP_CLASS(No2)
};

using Pessoas = std::vector<std::unique_ptr<Pessoa2>>;

const platform::soap::InterfaceInfo& IPessoasDoc_Info();
const platform::soap::InterfaceInfo& IArvoreDoc_Info();
const platform::soap::InterfaceInfo& IPessoasRpc_Info();

// Registers the module once.
void registra();

} // namespace teste_soap
