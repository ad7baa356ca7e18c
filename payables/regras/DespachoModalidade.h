#pragma once
// Which bank tab, page and panels of the payment-modality editor show for a payment
// instruction: the paying bank (CODIGO_BANCO_MODALIDADE), the bank's layout (Bradesco
// "CNAB 240" or Pagfor) and the launch-form code (MODALIDADE_PAGAMENTO). Plain data: the
// editor applies a Layout to its controls by name, so the rules are tested without one.
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

namespace Despacho {

// A code is "in" a list written "01, 03, 05" when it equals one of its codes; the code is
// always compared as text.
bool EmLista(const QString& codigo, const QString& lista);

// The twelve bank tabs, in the order the editor sets them.
struct AbaBanco {
    int banco;
    const char* aba;
    const char* paginas;   // the tab's page control
    int leiaute;           // 237 only: 1 Pagfor (any layout but "CNAB 240"), 2 "CNAB 240"
};
const QList<AbaBanco>& AbasBanco();
// The tab of a paying bank; empty for a bank without one (0, 999, ...).
QString AbaDoBanco(int banco, const QString& leiautePagfor);
bool EhCnab240(const QString& leiautePagfor);

// What the editor knows of the instruction when it lays a bank tab out.
struct Instrucao {
    int banco = 0;
    QString leiaute;              // leiaute_pagfor of the editor
    QString codigo;               // MODALIDADE_PAGAMENTO
    int pagamentoFgts = 0;        // PAGAMENTO_FGTS
    bool novo = false;            // the row is being inserted
    bool editando = false;        // the row is being changed: in edit or insert state
    double codigoBancoFornecedor = 0;   // CODIGO_BANCO_FORNECEDOR, 0 when empty
    double codigoFavorecido = 0;        // the title's CODIGO_FAVORECIDO
    QString legendaSantander;     // the Santander combo's text, else DESCRICAO_MODALIDADE
};

struct Opcao {   // one option of a radio group, counted from 0
    QString grupo;
    int indice;
    bool habilitada;
    bool operator==(const Opcao&) const = default;
};

struct Layout {
    QString aba;                          // bank tab shown ("" none)
    QString paginas;                      // the bank's page control
    bool paginasVisivel = true;           // the page control itself
    QString paginaAtiva;                  // page made active ("" unchanged)
    QHash<QString, bool> abaVisivel;      // tab-visibility of pages
    QHash<QString, bool> visivel;         // panels, labels, check boxes
    QHash<QString, bool> habilitado;      // edits, buttons, groups
    QHash<QString, QString> legenda;      // captions of labels and pages
    QHash<QString, int> tamanhoMaximo;    // maximum length of edits
    QList<Opcao> opcoes;                  // radio-group options enabled one by one
    QList<QPair<QString, QVariant>> campos;   // field writes, in order (null QVariant clears)
    bool montaGrade = false;              // rebuild the boleto field grid
    QString ajustaTributo;                // "B" or "L": barcode or typed-line entry of the
                                          // tax-with-barcode page
    bool saidaFilialCitibank = false;     // run the Citibank branch exit
    bool preparaListaBanco = false;       // 41, 637, 756: lists and new-row preparation
    bool saidaBancoCredito = false;       // 41, 637, 756: run the account page's bank exit
    bool saidaBancoBoleto = false;        // 41, 637, 756: run the boleto page's bank exit
    void mostraPagina(const QString& pagina, const QStringList& daPaginas);
    void campo(const QString& nome, const QVariant& valor) { campos.append({nome, valor}); }
};

// The launch-form layout of the instruction's bank (banks 1, 33, 237, 341, 356, 409, 745;
// 41, 637 and 756 by ListaBanco below; 399 and others: only the bank tab).
Layout MostraFormaLancamento(const Instrucao& i);

// Banks 41 (Banrisul), 637 (Sofisa) and 756 (Sicoob): the tab layout for the code, with
// the clearing codes of a row in edit, and then, for a new row, the field preparation.
// `modalidadeAnterior` is the code the last preparation ran for (empty: none).
Layout ListaBanco(const Instrucao& i, const QString& modalidadeAnterior);

// The new-row preparation of banks 41, 637 and 756 (nothing for a row that is not new).
// `tipoChaveIndice` is the item index of Banrisul's key-type group (-1 none); `vazio`
// tells whether a column of the row is empty (Banrisul keeps filled defaults).
struct Preparacao {
    QList<QPair<QString, QVariant>> campos;   // in order; a null QVariant clears
    bool limpaTipoCodBar = false;             // barcode type and its labels reset
    bool fechaGrade = false;                  // the boleto field grid closed
    bool limpaCodBarra = false;               // the boleto barcode edit emptied
    bool pixDoFornecedor = false;             // key and key type from the supplier when empty
    bool guardaModalidade = false;            // V_ModalidadePagamento takes the code
    int camara = -1;                          // clearing group: -1 untouched, 0 disabled, 1 enabled
};
Preparacao PreparaCampos(const Instrucao& i, const QString& modalidadeAnterior, int tipoChaveIndice,
                         const std::function<bool(const QString&)>& vazio);

// What choosing a launch form of a bank's list writes into the instruction besides its code
// (banks 1, 33, 341, 356, 409, 745, Bradesco's "CNAB 240" and Pagfor): the bank's defaults of a new
// instruction, the item's own effects and, for Real's taxes, the payee emptied. `item` is
// the position in the bank's list; a null QVariant clears the column, an empty QString
// stores empty text. The payee's bank of the credit forms, the account columns of forms
// paid without an account and the PIX columns are the editor's own rule.
QList<QPair<QString, QVariant>> EfeitosFormaLancamento(const Instrucao& i, int item);

} // namespace Despacho
