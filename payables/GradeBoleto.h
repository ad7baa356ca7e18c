#pragma once
// The split of a boleto barcode or typed line into the columns of a payment instruction,
// driven by the fields configured for its barcode type (korva_fin.v_config_boleto). Plain
// function: the editor reads the configuration, calls it and writes the result, so that a
// refused text leaves the instruction exactly as it was.
#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>
#include <functional>

namespace GradeBoleto {

struct CampoConfig {
    QString nomeCampo;   // instruction column
    int posicao = 1;     // 1-based
    int tamanho = 0;
    int ordem = 0;
};

struct Separacao {
    QString erro;                                 // the user's message; empty on success
    int ultimaPosicao = 0;                        // greatest position + size - 1
    QList<QPair<QString, QVariant>> valores;      // one per column, in first-ORDEM order
};

// Splits `texto` by `campos` (already in ORDEM order). Rows naming the same column join
// their pieces in order: text columns concatenate; a numeric column (`ehNumerico`) takes
// the earlier value written with up to two decimals followed by the piece. VALOR_DOCUMENTO
// alone reads its first piece as a number of cents. A text shorter than the last configured
// position, or a piece of a numeric column that is no number, is refused as a whole.
Separacao SeparaCampos(const QString& texto, const QList<CampoConfig>& campos,
                       const std::function<bool(const QString&)>& ehNumerico);

QString MsgQuantidadeInsuficiente(int ultimaPosicao, int tamanhoTexto);
QString MsgValorNaoNumerico();
QString MsgCampoNaoNumerico(const QString& nomeCampo);

// What the grid shows for a column's value: numbers with up to two decimals (decimal
// comma), texts as they are; a null or empty value shows empty.
QString TextoDoValor(const QVariant& valor, bool numerico);

} // namespace GradeBoleto
