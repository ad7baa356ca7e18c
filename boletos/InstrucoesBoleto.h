#pragma once
// Instruction texts of a boleto: the observation kept per bank or per account with the title's
// values put in place of its placeholders, the fixed instructions of the billing methods, and
// the eight 70-character lines stored with each boleto.
#include "boletos/gbBoleto.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace boleto {

// The values of one title that the placeholders take (columns of the title query).
struct ValoresTitulo {
    QVariant SequencialTitulo;
    double DescontoAbatimento = 0, ValorMulta = 0, Multa = 0, MoraDiaria = 0, PercentualMoraDiaria = 0;
    double ValorDesconto = 0, Desconto = 0, DiasProtesto = 0;
    QDate DataDesconto, DataProtesto;
};

struct Observacao {
    QString texto;                 // after the replacements
    bool tinhaAbatimento = false;  // "<valor abatimento>" occurred
    bool tinhaDiasProtesto = false;  // "<dias protesto>" occurred
};

// Replaces every placeholder of the observation, in the order of the system's table:
// "<numero nota>", "<numero pedido>", "<codigo cliente>", "<codigo agente>" (looked up by the
// title; a failed lookup leaves the text as it came), "<valor abatimento>", "<valor_multa>",
// "<dias protesto>", "<valor multa>", "<multa>", "<percentual multa>", "<valor mora diaria>",
// "<percentual mora diaria>", "<valor desconto>", "<percentual desconto>", "<data desconto>",
// "<data protesto>". porExtenso (GERAR_OBS_PADRAO_VARIAVEIS = 1) words the rebate and the
// protest days; opcaoValor other than 0 leaves the worded rebate empty.
Observacao SubstituiVariaveis(const QString& texto, const ValoresTitulo& v, bool porExtenso, int opcaoValor);

// The four lookups alone ("<numero nota>", "<numero pedido>", "<codigo cliente>",
// "<codigo agente>"), in that order, by the title's key.
QString SubstituiBuscas(const QString& texto, const QVariant& titulo);

// Each replacement of the table on its own, as SubstituiVariaveis runs them.
QString SubstituiNumeroNota(const QString& texto, const QVariant& titulo);
QString SubstituiNumeroPedido(const QString& texto, const QVariant& titulo);
QString SubstituiCodigoClienteAgente(const QString& texto, const QVariant& titulo);
QString SubstituiValorAbatimento(const QString& texto, double abatimento, bool porExtenso, int opcaoValor);
QString SubstituiValorMulta(const QString& texto, double valorMulta);            // "<valor_multa>"
QString SubstituiDiasProtesto(const QString& texto, double dias, bool porExtenso);
QString SubstituiMulta(const QString& texto, double valorMulta, double multa);   // "<valor multa>", "<multa>", "<percentual multa>"
QString SubstituiMoraDiaria(const QString& texto, double moraDiaria, double percentualMoraDiaria);
QString SubstituiDesconto(const QString& texto, double valorDesconto, double desconto);
QString SubstituiDataDesconto(const QString& texto, const QDate& data);
QString SubstituiDataProtesto(const QString& texto, const QDate& data);

// Fixed instructions chosen by billing method and bank, added after the observation.
struct ContextoInstrucoes {
    QString metodo;                 // korva.config_korva.calculo_faturamento
    int empresaLocal = 0;
    int banco = 0;
    QString bancoCorrespondente;    // "" when none
    double valor = 0, multa = 0;
    QString cgcCedente;
    QString codigoClienteRepresentante;
    QString notaSaida;
    bool observacaoAdicionada = false;
    bool observacaoDiasProtesto = false;
    int opcaoValor = 0;
    bool loteLaser = false;         // the direct-print batch has its own variants
};
void AdicionaInstrucoesFixas(const ContextoInstrucoes& c, QStringList& instrucoes, gb::TEspecieDocumento& especie);

// The sentences of a text for the stored and sent lines: line breaks removed, then up to
// `maximo` times the text up to and including its first ".", trimmed and cut to 70
// characters; what follows the last "." is dropped. Empty lines are kept in their place.
QStringList FrasesObservacao(const QString& texto, int maximo = 8);

// The eight lines stored with a boleto: the sentences of the replaced observation when it is
// not blank, else the first eight instructions of the layout, each cut to 70 characters.
QStringList LinhasGravadas(const QString& observacaoSubstituida, const QStringList& instrucoes);

} // namespace boleto
