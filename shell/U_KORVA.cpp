/*
 * Answers small questions from the Oracle database, rewrites SQL text before it runs, and works
 * out an invoice item's discount, expenses and ICMS. Lookups splice table and column names into
 * the statement and bind the key values; several of them end in primeiraColuna, which turns a
 * missing row into a null variant. Database errors travel up to the caller, except that the logo
 * lookup swallows them and the sequence lookup rewords one. The item calculation runs in a fixed
 * order: shares first, then the optional cent adjustment against the stored items, then the base
 * built on those shares, then the tax on that base.
 */
#include "shell/U_KORVA.h"

#include "platform/db/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/text/Format.h"
#include "platform/text/Rounding.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DbControls.h"
#include "platform/ui/Dialogs.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

using namespace Qt::StringLiterals;
using platform::db::Query;

namespace {

// Covers both forms of absence, the invalid variant given for no row and a typed variant holding
// null, so callers need not tell them apart.
bool nulo(const QVariant& v) { return !v.isValid() || v.isNull(); }

// The first column of the first row of an open query, null when there is no row.
QVariant primeiraColuna(Query& q)
{
    if (q.isEmpty())
        return {};
    return q.field(0).value();
}

// Compares through text, so the value may arrive as a number or as a string with a decimal comma:
// "5860,0" becomes "5860.0" and equals 5860. Null or unreadable text gives false, not an error.
// The comparison is exact, which suits whole-number codes.
bool igualNumero(const QVariant& v, double numero)
{
    if (nulo(v))
        return false;
    bool ok = false;
    const double d = v.toString().replace(u',', u'.').toDouble(&ok);
    return ok && d == numero;
}

// Exact ties go to the even cent: 0.125 gives 0.12 and 0.375 gives 0.38.
double round2(double v) { return platform::text::roundHalfEvenBinary(v, 2); }

} // namespace

// ---------------------------------------------------------------- database answers

QVariant BuscaValor(const QString& Tabela, const QString& Campo, const QString& CampoChave,
                    const QString& Condicao, const QVariant& Chave)
{
    Query q;
    q.sql().add(u"SELECT "_s + Campo + u" FROM "_s + Tabela + u" WHERE "_s + CampoChave + u" = :1"_s);
    // The parentheses keep an OR inside Condicao under the key test; without them "k = :1 AND a OR
    // b" would also return rows of other keys.
    if (!Condicao.isEmpty())
        q.sql().add(u"AND ("_s + Condicao + u')');
    // The key goes in as text whatever its variant type, so against a numeric column Oracle does
    // the conversion. BuscaRegistro keeps the type instead.
    q.paramByName(u"1"_s).setAsString(platform::db::valueToString(Chave));
    q.open();
    return primeiraColuna(q);
}

std::unique_ptr<platform::db::Params> BuscaRegistro(const QString& Tabela, const QString& Campos,
                                                    const QString& CampoChave, const QString& Condicao,
                                                    const QVariant& Chave)
{
    Query q;
    q.sql().add(u"SELECT "_s + Campos + u" FROM "_s + Tabela + u" WHERE "_s + CampoChave + u" = :1"_s);
    if (!Condicao.isEmpty())
        q.sql().add(u"AND ("_s + Condicao + u')');
    q.paramByName(u"1"_s).setValue(Chave);
    q.open();
    if (q.isEmpty())
        return nullptr;
    auto lista = std::make_unique<platform::db::Params>();
    for (int i = 0; i < q.fieldCount(); ++i) {
        const platform::db::Field& f = q.field(i);
        platform::db::Param& p = lista->add(f.fieldName(), f.kind(), platform::db::ParamDirection::InOut);
        // A null column becomes an empty string, so the caller cannot tell the two apart by the
        // value. The kind is set again afterwards so that the parameter ends with the column's
        // kind although its value is text.
        p.setValue(f.isNull() ? QVariant(QString()) : QVariant(f.asString()));
        p.setKind(f.kind());
    }
    return lista;
}

QVariant LeConfiguracao(const QString& Campo)
{
    Query q(u"SELECT "_s + Campo + u" FROM KORVA.CONFIG_KORVA"_s);
    q.open();
    return primeiraColuna(q);
}

QVariant EmpresaAtual()
{
    Query q(u"select KORVA.PKG_KORVA.Get_Empresa EMPRESA from dual"_s);
    q.open();
    return static_cast<int>(q.fieldByName(u"EMPRESA"_s).asInteger());
}

QString UsuarioAtual()
{
    // USER is a reserved word in Oracle, so the alias has to stay in double quotes.
    Query q(u"select user \"USER\" from dual"_s);
    q.open();
    return q.fieldByName(u"USER"_s).asString();
}

int CodigoUsuarioAtual()
{
    Query q(u"select uid \"CODIGO_USER\" from dual"_s);
    q.open();
    return static_cast<int>(q.fieldByName(u"CODIGO_USER"_s).asInteger());
}

QDateTime DataHoraServidor()
{
    Query q(u"SELECT SYSDATE \"Data\" FROM DUAL"_s);
    q.open();
    return q.field(0).asDateTime();
}

// Each successful call consumes a number for good: a rollback does not give it back, so gaps are
// normal. The name is spliced in because an identifier cannot be bound.
double ProximoSequencial(const QString& Sequence)
{
    const QString nome = Sequence.trimmed();
    Query q(u"SELECT "_s + nome + u".NEXTVAL SEQUENCIAL FROM DUAL"_s);
    try {
        q.open();
    } catch (const platform::db::Error& e) {
        // Only a missing sequence takes the system's message; a lost connection or a
        // missing right must reach the user as what it is.
        if (e.message().contains(u"ORA-02289"_s))
            throw platform::db::Error(u"Sequence "_s + nome + u" não existe!"_s, e.sql());
        throw;
    }
    return q.fieldByName(u"SEQUENCIAL"_s).asFloat();
}

QString NomeInstalacao()
{
    // An aggregate without GROUP BY returns one row even for an empty table, so a missing name
    // shows up as a null NAME and not as an empty query.
    Query q(u"select UPPER(min(name)) NAME from KORVA.parameters"_s);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(u"NAME"_s).asString();
}

QString RazaoSocialEmpresa(double Empresa)
{
    if (Empresa <= 0)
        return u"<Todas>"_s;
    Query q(u"select RAZAO_SOCIAL NOME from KORVA_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"_s);
    q.paramByName(u"empresa"_s).setAsFloat(Empresa);
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(u"NOME"_s).asString().toUpper();
}

QImage LogotipoEmpresa()
{
    try {
        Query q(u"SELECT LOGOTIPO FROM KORVA_FIS.EMPRESA"_s u" WHERE CODIGO_EMPRESA = KORVA.PKG_KORVA.GET_EMPRESA"_s);
        q.open();
        if (q.isEmpty() || q.field(0).isNull())
            return {};
        // Bytes that are not a readable picture also give a null image, so the caller has one test
        // for every case without a logo.
        return QImage::fromData(q.field(0).asBytes());
    } catch (const std::exception&) {
        return {};   // the logo is decoration: a failure leaves the report without it
    }
}

QString RamoAtividadeEmpresa(double Empresa)
{
    Query q(u"SELECT RAMO_ATIVIDADE FROM KORVA_FIS.EMPRESA "_s u" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA "_s);
    q.paramByName(u"CODIGO_EMPRESA"_s).setAsFloat(Empresa);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

int EntidadeAtiva(double IdEntidade)
{
    Query q(u" select ativa "_s u"   from korva_ven.entidade "_s u"  where id_entidade = :id_entidade "_s);
    q.paramByName(u"id_entidade"_s).setAsFloat(IdEntidade);
    q.open();
    return q.isEmpty() ? 0 : static_cast<int>(q.field(0).asInteger());
}

QString TraduzErroPacote(const QString& Erro)
{
    Query q(u"select korva.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual"_s);
    q.paramByName(u"mensagem"_s).setAsString(Erro);
    q.open();
    const QString texto = q.isEmpty() ? QString() : q.field(0).asString();
    // An answer made of blanks counts as no translation; a real one is returned untrimmed.
    return texto.trimmed().isEmpty() ? Erro : texto;
}

bool RecursoIntegracaoExiste(const QString& NomeApi, const QString& NomeRecurso)
{
    Query q;
    q.sql().add(u"SELECT 1 EXISTE"_s);
    q.sql().add(u"  FROM korva_mat.integracao_recurso r"_s);
    q.sql().add(u"  JOIN korva_mat.integracao_api a ON a.id_integracao_api = r.id_integracao_api"_s);
    q.sql().add(u" WHERE UPPER(r.nome_recurso) = UPPER(:NomeRecurso)"_s);
    // The API name is matched as a fragment, and % or _ inside it act as wildcards. An empty name
    // is null in Oracle, which leaves the pattern '%%' and matches any API that has a name.
    q.sql().add(u"   AND UPPER(a.nome) LIKE '%' || UPPER(:nomeApi) || '%'"_s);
    q.sql().add(u"   AND a.url IS NOT NULL"_s);
    q.paramByName(u"NomeRecurso"_s).setAsString(NomeRecurso);
    q.paramByName(u"nomeApi"_s).setAsString(NomeApi);
    q.open();
    return !q.isEmpty();
}

QVariant BuscaOperacaoStDief(const QString& TiposNatureza, const QString& CodigoNatureza, double ValorImposto)
{
    // One parameter cannot stand for a list, so TiposNatureza is spliced in as ready SQL list
    // text, with its own quotes and commas where the values are text. DECODE picks the "sem"
    // column when the tax value is exactly 0.
    Query q(u" SELECT decode(:p_valorImposto, 0, o.operacao_st_dief_sem, o.operacao_st_dief) operacao_st_dief "_s
            u"FROM korva_mat.natureza_operacao o WHERE o.tipo_natureza in ("_s
            + TiposNatureza + u")"_s + u" AND o.codigo_natureza_operacao = :p_codigo_natureza"_s);
    q.paramByName(u"p_valorImposto"_s).setAsFloat(ValorImposto);
    q.paramByName(u"p_codigo_natureza"_s).setAsString(CodigoNatureza);
    q.open();
    return primeiraColuna(q);
}

// The lookup comes before the check for a null Edit, so a situation with no row or a null flag
// throws even when there is no control to change. With -1 and an empty code no lookup is made, the
// flag stays -1 and the control is locked.
void HabilitaDiferimento(const QString& CodigoSituacao, QWidget* Edit, platform::db::Field* Campo, int Diferimento)
{
    int flag = Diferimento;
    if (flag == -1 && !CodigoSituacao.isEmpty()) {
        const QVariant v = BuscaValor(u"Korva_fis.Situacao_Tributaria"_s, u"diferimento"_s,
                                      u"codigo_situacao_tributaria"_s, QString(), CodigoSituacao);
        if (nulo(v))
            throw platform::text::ConversionError(u"Valor nulo não pode ser convertido para inteiro"_s);
        flag = v.toInt();
    }
    if (!Edit)
        return;
    if (flag == 1) {
        Edit->setEnabled(true);
        platform::ui::setBackground(Edit, Qt::white);
    } else {
        Edit->setEnabled(false);
        // A locked control must not leave an earlier amount in the record, so its field is zeroed
        // along with the locking.
        if (Campo)
            Campo->setValue(0);
        platform::ui::setBackground(Edit, QApplication::palette().color(QPalette::Window));
    }
}

void HabilitaDiferimento(const QString& CodigoSituacao, platform::ui::DBEdit* Edit, int Diferimento)
{
    // Four arguments select the QWidget overload, so this does not call itself. A null Edit is
    // passed on with a null field and handled there.
    HabilitaDiferimento(CodigoSituacao, Edit, Edit ? Edit->field() : nullptr, Diferimento);
}

platform::db::Query& AbreConsulta(std::unique_ptr<platform::db::Query>& Consulta, const QString& Sql)
{
    // Replacing the pointer destroys the previous query, so references returned by an earlier call
    // with the same Consulta become invalid. The SQL is opened at once, leaving no moment to bind
    // parameters. If the opening throws, Consulta already holds the new, unopened query.
    Consulta = std::make_unique<Query>();
    Consulta->setDatabaseName(u"data_base"_s);
    Consulta->setSql(Sql);
    Consulta->open();
    return *Consulta;
}

bool RegistroAlterado(const platform::db::Query* Consulta)
{
    return Consulta && Consulta->recordDiffersFromStored();
}

void AtualizaMantendoPosicao(platform::db::Dataset& Dataset)
{
    // The mark must be taken before the close, while there is still a current row. The row may be
    // gone after reopening, hence the validity test; when it fails, the cursor stays where the
    // opening put it.
    const platform::db::Bookmark marca = Dataset.bookmark();
    Dataset.close();
    Dataset.open();
    if (!Dataset.isEmpty() && Dataset.bookmarkValid(marca))
        Dataset.gotoBookmark(marca);
}

bool BoletoHomologado(const QString& Conta, double ContaCorrente, double EspecieCobranca)
{
    Query q;
    q.sql().add(u"SELECT versao_patch, NVL(homologado, 0) homologado, chave_boleto"_s);
    q.sql().add(u"  FROM korva_fin.homologacao_boleto"_s);
    q.sql().add(u" WHERE id_especie_cobranca = :id_especie_cobranca"_s);
    q.sql().add(u"   AND sequencial_conta_corrente = :sequencial_conta_corrente"_s);
    q.paramByName(u"id_especie_cobranca"_s).setAsFloat(EspecieCobranca);
    q.paramByName(u"sequencial_conta_corrente"_s).setAsFloat(ContaCorrente);
    q.open();
    if (!q.isEmpty())
        return true;
    // The mask pads the charge kind to five digits, so 7 is shown as 00007.
    platform::ui::dialogs().message(
        platform::ui::MsgKind::Warning,
        u"ATENÇÃO: Não está homologada a impressão de boleto para a conta "_s + Conta
            + u", espécie de cobrança "_s + platform::text::FormatFloat(u"00000"_s, EspecieCobranca)
            + u"  e não será possível a emissão do boleto, por favor, contacte o administrador do sistema!"_s,
        platform::ui::Buttons::Ok, platform::ui::captionWarning);
    return false;
}

// ---------------------------------------------------------------- SQL text

QString AlternaTrechoTexto(const QString& Sql, const QStringList& Trechos, bool Ativa)
{
    QString texto = Sql;
    for (const QString& nome : Trechos) {
        const QString abreLigado = u"/*"_s + nome + u"(I)*/"_s;
        const QString fechaLigado = u"/*"_s + nome + u"(F)*/"_s;
        const QString abreDesligado = u"/*"_s + nome + u"(R)"_s;
        const QString fechaDesligado = nome + u"(R)*/"_s;
        // The search looks for the markers of the opposite state, so a block already in the
        // requested state is not found and its colons are not doubled a second time.
        const QString& abreProcura = Ativa ? abreDesligado : abreLigado;
        const QString& fechaProcura = Ativa ? fechaDesligado : fechaLigado;
        const QString& abreNovo = Ativa ? abreLigado : abreDesligado;
        const QString& fechaNovo = Ativa ? fechaLigado : fechaDesligado;
        // Each pass replaces one searched opening marker with the other form, so restarting from
        // the beginning of the text still comes to an end.
        for (;;) {
            const auto inicio = texto.indexOf(abreProcura);
            if (inicio < 0)
                break;
            const auto fim = texto.indexOf(fechaProcura, inicio + abreProcura.size());
            // An opening marker without its closing one is left as it is, and the search for this
            // name stops there.
            if (fim < 0)
                break;
            QString bloco = texto.mid(inicio + abreProcura.size(), fim - inicio - abreProcura.size());
            // Every colon counts, also one inside a literal: 'HH24:MI' becomes 'HH24::MI' and
            // comes back when the block is switched on.
            bloco = Ativa ? SubstituiTexto(bloco, u"::"_s, u":"_s) : SubstituiTexto(bloco, u":"_s, u"::"_s);
            texto = texto.left(inicio) + abreNovo + bloco + fechaNovo + texto.mid(fim + fechaProcura.size());
        }
    }
    return texto;
}

void AlternaTrechoSQL(platform::db::Query& Consulta, const QStringList& Trechos, bool Ativa)
{
    Consulta.sql().setText(AlternaTrechoTexto(Consulta.sql().text(), Trechos, Ativa));
}

// Scans the original text and builds the result apart, so inserted text is never searched again;
// that is what lets ":" become "::" without looping. Matches are case-sensitive and do not
// overlap: "aaa" with "aa" replaced by "b" gives "ba".
QString SubstituiTexto(const QString& Texto, const QString& De, const QString& Para)
{
    // An empty search text would match at every position without advancing, and the loop would
    // never end.
    if (De.isEmpty())
        return Texto;
    QString r;
    qsizetype de = 0;
    for (;;) {
        const auto achou = Texto.indexOf(De, de);
        if (achou < 0)
            break;
        r += QStringView(Texto).mid(de, achou - de);
        r += Para;
        de = achou + De.size();
    }
    r += QStringView(Texto).mid(de);
    return r;
}

void SubstituiTextoSQL(platform::db::Query& Consulta, const QString& De, const QString& Para)
{
    // Works line by line, so a De that spans a line break is not found. AlternaTrechoSQL takes the
    // whole text instead, because its blocks may cover several lines.
    QStringList linhas = Consulta.sql().lines();
    for (QString& linha : linhas)
        linha = SubstituiTexto(linha, De, Para);
    Consulta.sql().setLines(linhas);
}

namespace {
// Delphi's Trim: blanks and control characters at both ends.
QString apara(const QString& s)
{
    qsizetype i = 0, n = s.size();
    while (i < n && s[i].unicode() <= u' ')
        ++i;
    while (n > i && s[n - 1].unicode() <= u' ')
        --n;
    return s.mid(i, n - i);
}
} // namespace

// Puts the text on one line: " select a \r\n  from b\n" gives "select a from b". An empty line in
// the middle adds an extra blank, so "a\n\nb" gives "a  b". In SQL, a "--" comment would swallow
// the lines joined after it.
QString JuntaLinhas(const QString& Texto)
{
    QString t = Texto;
    // The pair must be replaced before the lone carriage return, or each Windows line end would
    // count as two breaks.
    t.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    QStringList linhas = t.split(u'\n');
    if (!linhas.isEmpty() && linhas.last().isEmpty() && t.endsWith(u'\n'))
        linhas.removeLast();
    QString r;
    for (const QString& linha : linhas)
        r += apara(linha) + u' ';
    return apara(r);
}

// InsereClausulaIn just adds rows, so values stored earlier under the same key stay in the list
// until this removes them.
void LimpaClausulaIn(int Chave)
{
    Query q(u"DELETE KORVA.CLAUSULA_IN WHERE CHAVE = :Chave"_s);
    q.paramByName(u"Chave"_s).setAsInteger(Chave);
    q.execSQL();
}

void InsereClausulaIn(int Chave, const QVariant& Valor)
{
    QString coluna;
    // The column follows the variant's type, not its content: the text "123" goes to CARACTER, not
    // to NUMERO.
    switch (Valor.typeId()) {
    case QMetaType::Short: case QMetaType::UShort: case QMetaType::Int: case QMetaType::UInt:
    case QMetaType::LongLong: case QMetaType::ULongLong: case QMetaType::Float: case QMetaType::Double:
    case QMetaType::UChar: case QMetaType::SChar: case QMetaType::Char:
        coluna = u"NUMERO"_s;
        break;
    case QMetaType::QDate: case QMetaType::QDateTime:
        coluna = u"DATA"_s;
        break;
    case QMetaType::QString:
        coluna = u"CARACTER"_s;
        break;
    default:
        break;
    }
    // A typed null passes the switch with a column chosen but has no value to store, so it is
    // tested separately.
    if (coluna.isEmpty() || Valor.isNull())
        throw platform::db::Error(u"Tipo de dado inválido!"_s);
    Query q(u"INSERT INTO KORVA.CLAUSULA_IN ( CHAVE , "_s + coluna + u" ) "_s + u"VALUES ( :CHAVE , :DADOS )"_s);
    q.paramByName(u"CHAVE"_s).setAsInteger(Chave);
    // The value keeps its own type on the way in: the same row the session's national
    // settings would make of its text, without depending on them.
    platform::db::Param& dados = q.paramByName(u"DADOS"_s);
    // A plain date is stored as midnight of that day, while a date with time keeps its time.
    if (coluna == u"DATA")
        dados.setAsDateTime(Valor.typeId() == QMetaType::QDate ? QDateTime(Valor.toDate(), QTime(0, 0)) : Valor.toDateTime());
    else if (coluna == u"NUMERO")
        dados.setAsFloat(Valor.toDouble());
    else
        dados.setAsString(Valor.toString());
    q.execSQL();
}

// ---------------------------------------------------------------- item shares and ICMS

void AjustaResiduoRateio(double& DescontoItem, double& DespesasItem, double ValorItem, double DescontoNota,
                         double DespesasNota, double SequencialItemEntrada, double SequencialNotaEntrada)
{
    Q_UNUSED(ValorItem);
    // Puts on one item the cents that rounding left over. With a discount of 10.00 over three
    // equal items, each share is 3.33; the others add up to 6.66, the difference is 0.01, and the
    // largest item ends with 3.34.
    if (!(DescontoNota > 0 || DespesasNota > 0))
        return;
    Query outros;
    // The item at hand is left out of the sums because its new shares come in through the
    // parameters and the stored ones may be older. The aggregate returns a row even when there are
    // no other items.
    outros.sql().add(u"SELECT COUNT(*) QUANTIDADE,"_s);
    outros.sql().add(u"       NVL(SUM(desconto_nota), 0) DESCONTO,"_s);
    outros.sql().add(u"       NVL(SUM(despesas_acessorias), 0) DESPESAS"_s);
    outros.sql().add(u"  FROM korva_mat.item_entrada"_s);
    outros.sql().add(u" WHERE sequencial_nota_entrada = :sequencial_nota_entrada"_s);
    outros.sql().add(u"   AND sequencial_item_entrada <> :sequencial_item_entrada"_s);
    outros.paramByName(u"sequencial_nota_entrada"_s).setAsFloat(SequencialNotaEntrada);
    outros.paramByName(u"sequencial_item_entrada"_s).setAsFloat(SequencialItemEntrada);
    outros.open();
    if (outros.fieldByName(u"QUANTIDADE"_s).asInteger() == 0)
        return;   // a single item already carries the whole amount
    // Differences to the cent, so that binary noise never moves a share.
    const double difDesconto = round2(DescontoNota - (outros.fieldByName(u"DESCONTO"_s).asFloat() + DescontoItem));
    const double difDespesas = round2(DespesasNota - (outros.fieldByName(u"DESPESAS"_s).asFloat() + DespesasItem));
    if (difDesconto == 0 && difDespesas == 0)
        return;
    Query maior;
    maior.sql().add(u"SELECT sequencial_item_entrada"_s);
    maior.sql().add(u"  FROM korva_mat.item_entrada"_s);
    maior.sql().add(u" WHERE sequencial_nota_entrada = :sequencial_nota_entrada"_s);
    maior.sql().add(u" ORDER BY valor_total DESC"_s);
    maior.paramByName(u"sequencial_nota_entrada"_s).setAsFloat(SequencialNotaEntrada);
    maior.open();
    // The residue moves only when this item heads the list by stored total. Any other item, or one
    // not yet stored, keeps its plain share.
    if (maior.isEmpty() || maior.field(0).asFloat() != SequencialItemEntrada)
        return;
    DescontoItem = round2(DescontoItem + difDesconto);
    DespesasItem = round2(DespesasItem + difDespesas);
}

// Icms, ReducaoIcms and BaseCalculoIcms are read as well as written: the caller's rates and base
// enter here and may come back changed. ValorIcms keeps the caller's value on the paths that do
// not calculate it.
void CalculaValoresItem(double& Icms, double& ReducaoIcms, double& BaseCalculoIcms, double DescontoNota,
                        double ValorItem, double ValorNota, double DespesasNota, double ValorFrete,
                        double ValorIpiBase, double TipoTributacao, double AjustaResiduo,
                        double& DescontoItem, double& DespesasItem, double& ValorIcms, double RecalculaBase,
                        double CalculaValor, double SequencialNotaEntrada, double SequencialItemEntrada,
                        double NaoConsideraDesconto, double ValorFixo, double IcmsDiferido)
{
    DescontoItem = 0;
    DespesasItem = 0;
    // An invoice without value has nothing to share out (and no division by zero).
    if (DescontoNota > 0 && ValorNota != 0)
        DescontoItem = round2(ValorItem * 100 / ValorNota * DescontoNota / 100);
    // The item's percentage of the invoice is applied to the expenses: an item of 200 in an
    // invoice of 1000 is 20 %, so expenses of 50 give it 10.00.
    if (DespesasNota > 0 && ValorNota != 0)
        DespesasItem = round2(DespesasNota * (ValorItem * 100 / ValorNota) / 100);
    // Has to come before the base is formed, because the base includes both shares and would
    // otherwise miss the moved cents.
    if (AjustaResiduo == 1)
        AjustaResiduoRateio(DescontoItem, DespesasItem, ValorItem, DescontoNota, DespesasNota,
                            SequencialItemEntrada, SequencialNotaEntrada);

    double g = ValorItem + ValorIpiBase + DespesasItem + ValorFrete;
    if (NaoConsideraDesconto == 0)
        g -= DescontoItem;
    // The reduction is rounded on its own before it is subtracted: a gross of 1000 with 33.33 %
    // loses 333.30 and leaves 666.70.
    auto formulaBase = [g](double reducao) { return round2(g - round2(g * reducao / 100)); };
    // A base of 0 is taken as not supplied, so it is calculated even when no recalculation was
    // asked for.
    const bool recalcula = BaseCalculoIcms == 0 || RecalculaBase == 1;
    // The part of the tax still due after deferral: 0 % gives 1, 40 % gives 0.6 and 100 % gives 0.
    const double diferido = 1 - IcmsDiferido / 100;

    if (TipoTributacao != 1 && ValorFixo != 1) {   // not taxed by ICMS
        Icms = 0;
        ReducaoIcms = 0;
        // An untaxed item still gets a base, with no reduction applied.
        if (recalcula)
            BaseCalculoIcms = formulaBase(0);
        if (CalculaValor == 1)
            ValorIcms = 0;
        return;
    }
    if (TipoTributacao != 1) {   // a fixed value on the given base and rate
        // Uses the base and rate exactly as given, whatever RecalculaBase and CalculaValor say. A
        // base of 500 at 12 % with half deferred gives 60 * 0.5 = 30.
        ValorIcms = round2(BaseCalculoIcms * Icms / 100) * diferido;
        return;
    }
    // An item without value keeps the given base even when recalculation is requested.
    if (recalcula && ValorItem > 0)
        BaseCalculoIcms = formulaBase(ReducaoIcms);
    if (CalculaValor != 1)
        return;
    // A missing or unreadable country code compares as false and takes the ordinary calculation,
    // with the tax on top of the base.
    if (!igualNumero(LeConfiguracao(u"codigo_pais_empresa"_s), 5860)) {
        ValorIcms = round2(BaseCalculoIcms * Icms / 100);
    } else {
        // Paraguay: the tax is inside the price; the national currency has no fractions.
        const QVariant moeda = LeConfiguracao(u"moeda_nacional"_s);
        const QVariant indice = BuscaValor(u"korva_mat.nota_entrada"_s, u"codigo_indice"_s,
                                           u"sequencial_nota_entrada"_s, QString(), SequencialNotaEntrada);
        // The codes are compared as text, so a difference in column type does not matter. If
        // either is null, the currency counts as foreign and two decimals are kept.
        const bool moedaNacional = !nulo(moeda) && !nulo(indice)
                                   && platform::db::valueToString(indice) == platform::db::valueToString(moeda);
        const int casas = moedaNacional ? 0 : 2;
        BaseCalculoIcms = platform::text::roundHalfEvenBinary(BaseCalculoIcms, casas);
        // Extracts the tax contained in the price: at 10 % the divisor is 110 / 10 = 11, so 110000
        // holds 10000 of tax and the base becomes 100000. A zero rate is handled apart because it
        // would divide by zero.
        ValorIcms = Icms == 0 ? 0 : platform::text::roundHalfEvenBinary(BaseCalculoIcms / ((100 + Icms) / Icms), casas);
        BaseCalculoIcms -= ValorIcms;
    }
    // The deferral comes after the tax has been taken out of the base, so it lowers the tax due
    // but leaves the base unchanged.
    ValorIcms *= diferido;
}
