#pragma once
// The NF-e text-layout export without its window: the invoices of one document type turned
// into the SEFAZ TXT import records (pipe-separated, CR only), stored per invoice and
// written into one file of the company's folder for the text emitter, or only marked
// (key 2 of korva.clausula_in) for the web emitter.
//
//     edoc::GeradorNFeTexto gerador;
//     gerador.etapa = [&](edoc::EtapaNFeTexto e) { ... };   // labels of the window
//     const edoc::ResultadoNFeTexto r = gerador.gera({9601, 9602}, QStringLiteral("ES"), -1);
//     r.caminho ... r.naoGeradas ...
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace edoc {

// The company's NF-e emitter settings (korva_ven.parametros; a missing row reads 0 and
// empty texts).
struct ParametrosNFeTexto {
    QString pasta;            // PASTA_DESTINO_NFE; a relative folder lies under the user's data folder
    int ambiente = 0;         // IDENTIFICACAO_AMBIENTE_NFE: 1 production, 2 homologation
    QString ip;               // IP_NFE
    QString porta;            // PORTA_NFE
    int tipoEmissor = 0;      // 1 web emitter, 2 text emitter
    int imprimeConferencia = 0;   // IMPRIME_DANFE_CONFERENCIA
};
ParametrosNFeTexto leParametrosNFeTexto(const QVariant& empresa);
QString pastaNFeTexto(const ParametrosNFeTexto& p);   // the folder as written to

enum class EtapaNFeTexto { Buscando, Montando, Gravando, Concluida };

// A requested invoice for which no text was written: the row of the result window.
struct NotaNaoGerada {
    QString sequencial;
    QString nota;          // "Nota: " + number
    QString serie;         // "Série: " + series
    QString destinatario;  // "Destinatário: " + recipient (and the code that stopped it)
};

struct ResultadoNFeTexto {
    QString nomeArquivo;             // "NFe_..." when a file was written
    QString caminho;                 // folder + separator + name
    QString pasta;
    int notasGeradas = 0;
    std::vector<NotaNaoGerada> naoGeradas;   // text emitter only
    int marcadas = 0;                // rows put under key 2
};

class GeradorNFeTexto {
public:
    GeradorNFeTexto();
    ~GeradorNFeTexto();
    GeradorNFeTexto(const GeradorNFeTexto&) = delete;
    GeradorNFeTexto& operator=(const GeradorNFeTexto&) = delete;

    std::function<void(EtapaNFeTexto)> etapa;
    std::function<void(int feitas, int total)> progresso;

    // At most 200 sequence numbers of one type code ("F", "A", "DE", "DS", "FE", "ES",
    // "EC"). nfini > -1 numbers type "F" invoices from it in homologation. Raises with the
    // step's message; nothing is stored and no file is left when it raises.
    ResultadoNFeTexto gera(const std::vector<qint64>& sequenciais, const QString& tpnf, double nfini);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The text of all invoices in the file: "NOTA FISCAL|" + count + "|" CR, then the texts.
QString cabecalhoArquivoNFeTexto(int notas);

} // namespace edoc
