#pragma once
// The TX2 text of the company's own CT-e for the fiscal-document manager, with no window:
// the batch header, the document with its groups (one block "incluir<grupo>" ...
// "salvar<grupo>" per row, after the document's "incluirCTe" ... "salvarCTe"), the
// recipients' e-mail line, and the checks a CT-e passes before it is put into a batch.
//
//     QStringList lote;
//     const double numero = edoc::montarLoteCTe(lote, parametros.versaoCTe);   // header unless "4.00"
//     lote << "Formato=tx2";
//     edoc::GeradorTX2CTe gerador;
//     gerador.log = ...;                                    // the e-mail and check lines
//     if (gerador.validarTagsCTe(numero, id)) lote << gerador.montarCTe(id, hash).linhas;
//
// The layout generation comes from the CT-e's VERSAO_MODAL: "4.00", "3.00", any other value
// the older layout.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace edoc {

// Draws the next batch number (korva_fis.sq_cte_numero_lote). Unless the trimmed layout is
// "4.00" appends "incluirenviCTe", "idLote=" + number, "versao=" + layout, "salvarenviCTe".
double montarLoteCTe(QStringList& lista, const QString& versaoCTe);

struct TX2CTe {
    QStringList linhas;
    QString chaveAcesso;   // the 44 digits of ID_3
};

// The technical responsible's hash: standard Base64 of the 20 bytes of SHA-1 over the CSRT
// code followed by the CT-e's access key.
QString hashCSRTCTe(const QString& csrt, const QString& chave);

// True for an empty text or a Brazilian state's two letters (any case).
bool validaUF(const QString& uf);

// A reply holding "108" or "109" and "PARALISADO" (any case): the service is stopped.
// `log` gets "SEFAZ: Serviço paralizado Momentaneamente" (108) or "... sem Previsão" (109).
bool verificaServicoParalisado(const QString& resposta, const std::function<void(const QString&)>& log = {});

// The event XML of a CT-e consult: the first nine characters ("<![CDATA[") dropped, up to and
// including the first "</procEventoCTe>"; empty when the tag is missing.
QString extrairProcEventoCTe(const QString& resposta);

class GeradorTX2CTe {
public:
    GeradorTX2CTe();
    ~GeradorTX2CTe();
    GeradorTX2CTe(const GeradorTX2CTe&) = delete;
    GeradorTX2CTe& operator=(const GeradorTX2CTe&) = delete;

    enum class Cor { Preto, Vermelho };
    std::function<void(const QString&, Cor)> log;

    // The TX2 of the CT-e `id` (hashCSRT empty: no hash lines), stored in
    // korva_fis.cte.arquivo_tx2 (a failed store is not an error). Raises "Atenção! A Chave de
    // acesso não foi gerada corretamente!" when the CT-e has no key.
    TX2CTe montarCTe(double id, const QString& hashCSRT);

    // The line "emaildestinatario=" with the billing addresses (type FA) of the parties;
    // three red lines for a party without one.
    void adicionarEmailsDestinatarioCTe(double id, QStringList& lista);

    // The vehicle and ICMS checks: every failure is a red "ERRO TAG CTe " line and a false
    // answer; all checks run. A CT-e without vehicle logs a black line and passes.
    bool validarTagsCTe(const QString& texto, double id);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// Stores the TX2 lines, joined by line breaks, in arquivo_tx2 of the CT-e; errors are swallowed.
void gravarTX2CTe(double id, const QStringList& linhas);

} // namespace edoc
