// A stand-in for the outside traceability library, loaded by the tests through the same
// dlopen road as the real one. It answers "Recebido com sucesso", or a failure text for the
// order named by SAFETRACE_TESTE_FALHA_PEDIDO, and appends each call (URL, user, password
// and the XML) to the file named by SAFETRACE_TESTE_REGISTRO.
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::string g_resposta;
}

extern "C" __attribute__((visibility("default"))) const char* envioXML(const char* url, const char* xml,
                                                                        const char* usuario, const char* senha)
{
    if (const char* arquivo = std::getenv("SAFETRACE_TESTE_REGISTRO")) {
        if (FILE* f = std::fopen(arquivo, "a")) {
            std::fprintf(f, "%s|%s|%s\n%s=====\n", url, usuario, senha, xml);
            std::fclose(f);
        }
    }
    const char* falha = std::getenv("SAFETRACE_TESTE_FALHA_PEDIDO");
    const std::string texto(xml);
    if (falha && texto.find(std::string("<numeroPedido>") + falha + "</numeroPedido>") != std::string::npos)
        g_resposta = "falha na estrutura do pedido";
    else
        g_resposta = "Recebido com sucesso";
    return g_resposta.c_str();
}
