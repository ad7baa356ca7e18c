/*
 * Turns the command-line arguments into a HostOptions, and supplies the usage text and a check of
 * the environment for a display. Arguments are read once from left to right: each option writes
 * its field as soon as it is met, and the first bad one ends the run with a message for the user.
 * Rules that tie several options together are tested only after the last argument, so the order in
 * which the user types them does not matter. The functions share no state, and nothing here opens
 * a window, a file or the database.
 */
#include "host/core/HostOptions.h"

#include <QRegularExpression>
#include <QStringList>

// Gives no value on success, else the message to show. The list must not hold the program's name,
// since index 0 is already read as an option. Fields are written directly into the caller's
// struct: an option not given keeps the value the caller put there, a repeated one keeps its last
// value, and after an error the struct is half filled and should not be used.
std::optional<QString> parseHostOptions(const QStringList& args, HostOptions& out)
{
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // Takes the next argument as the option's value, whatever it looks like: in "--database
        // --modeless" the file is named "--modeless" and the window stays modal. An empty argument
        // counts as a value too, so an option that cannot use one has to test for it.
        auto value = [&](QString& into) -> std::optional<QString> {
            // An option at the end of the list has nothing after it. The target field is left as
            // it was.
            if (i + 1 >= args.size())
                return QStringLiteral("%1 precisa de um valor").arg(a);
            // Moving the loop's own index past the value keeps the loop from reading it again as
            // an unknown option.
            into = args[++i];
            return std::nullopt;
        };
        // Like value(), but for a whole number from 1 up. "0", "-3", "abc" and "3000000000" (too
        // large for an int) all give the same error, and the field is written only once the number
        // has passed.
        auto number = [&](int& into) -> std::optional<QString> {
            QString text;
            if (auto err = value(text))
                return err;
            bool ok = false;
            const int n = text.toInt(&ok);
            if (!ok || n <= 0)
                return QStringLiteral("%1 precisa de um número positivo, não \"%2\"").arg(a, text);
            into = n;
            return std::nullopt;
        };
        std::optional<QString> err;
        if (a == "--database") err = value(out.database);
        else if (a == "--screenshot") err = value(out.screenshot);
        else if (a == "--language") {
            err = number(out.language);
            // The range is tested only when a number was read, so that the message of a missing or
            // malformed value is not replaced. "--language 4" has already stored 4 when it is
            // refused here.
            if (!err && (out.language < 1 || out.language > 3))
                err = QStringLiteral("--language aceita 1 (português), 2 (espanhol) ou 3 (inglês), não %1").arg(out.language);
        }
        else if (a == "--company") err = number(out.company);
        else if (a == "--invoice") {
            // The number is read even when the value is missing. The empty text then fails to
            // convert, but err is already set and both branches below test it, so the user sees
            // the missing-value message. Here 0 is valid and means a new invoice. The field is a
            // double, which holds whole numbers exactly up to 2^53.
            QString text;
            err = value(text);
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (!err && (!ok || n < 0))
                err = QStringLiteral("%1 needs a number of 0 or more, not \"%2\"").arg(a, text);
            else if (!err)
                out.invoice = double(n);
        }
        else if (a == "--item") {
            // Read the same way as --invoice, with 0 for a new item. Whether an invoice goes with
            // it can be judged only after the loop, because --item may come first.
            QString text;
            err = value(text);
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (!err && (!ok || n < 0))
                err = QStringLiteral("%1 precisa de um número de 0 ou mais, não \"%2\"").arg(a, text);
            else if (!err)
                out.item = double(n);
        }
        else if (a == "--import-xml") {
            // Trimming serves only the test for blanks; the stored value keeps any spaces around
            // it.
            err = value(out.importXml);
            // An empty value would leave the run to open the list window, which waits for
            // a user no unseen run has.
            if (!err && out.importXml.trimmed().isEmpty())
                err = QStringLiteral("--import-xml precisa do caminho de um arquivo XML ou de uma chave de acesso");
        }
        else if (a == "--print-invoice") {
            // Unlike --invoice, 0 is refused: there is no new invoice to print, and the checks
            // after the loop take a value of 0 or less to mean that the option was not given.
            QString text;
            err = value(text);
            bool ok = false;
            const qlonglong n = text.toLongLong(&ok);
            if (!err && (!ok || n <= 0))
                err = QStringLiteral("%1 precisa do SEQUENCIAL_NOTA_ENTRADA da nota, um número positivo, não \"%2\"").arg(a, text);
            else if (!err)
                out.printInvoice = double(n);
        }
        else if (a == "--layout") err = value(out.printLayout);
        else if (a == "--output") {
            // The ending is what chooses between page text and printer job, so a name without one
            // of the two is refused, the empty name included. Case does not matter: "NOTA.PRN"
            // passes.
            err = value(out.printOutput);
            if (!err && !out.printOutput.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive)
                && !out.printOutput.endsWith(QStringLiteral(".prn"), Qt::CaseInsensitive))
                err = QStringLiteral("--output grava um arquivo .txt (o texto das páginas) ou .prn (o trabalho ESC/P), não \"%1\"")
                          .arg(out.printOutput);
        }
        else if (a == "--queue") err = value(out.printQueue);
        else if (a == "--edoc") {
            err = value(out.edoc);
            // Lists are accepted for cte, mdfe and nfse only; nfe, viagem and romaneio take a
            // single ID. IDs start with a digit from 1 to 9 and commas have no spaces around them:
            // "cte:12,15" passes, while "nfe:12,15", "cte:012" and "cte:12, 15" do not. The match
            // ignores outer blanks, but the stored text keeps them, so whoever splits it must trim
            // first.
            if (!err && !QRegularExpression(QStringLiteral("^(nfe:[1-9][0-9]*|cte:[1-9][0-9]*(,[1-9][0-9]*)*|viagem:[1-9][0-9]*|mdfe:[1-9][0-9]*(,[1-9][0-9]*)*|romaneio:[1-9][0-9]*|nfse:[1-9][0-9]*(,[1-9][0-9]*)*)$")).match(out.edoc.trimmed()).hasMatch())
                err = QStringLiteral("--edoc precisa de nfe:ID (o ID_NOTA_FISCAL da NF-e), cte:ID[,ID...] (ID_CTE), viagem:ID (ID_CTE_VIAGEM), mdfe:ID[,ID...] (ID_MDFE), romaneio:ID (SEQUENCIAL_ROMANEIO) ou nfse:ID[,ID...] (ID_NOTA_FISCAL das NFS-e), não \"%1\"").arg(out.edoc);
        }
        else if (a == "--documentos") out.documentWindow = QStringLiteral("documentos");
        else if (a == "--layouts-nota-fiscal") out.documentWindow = QStringLiteral("layouts-nota-fiscal");
        else if (a == "--documentos-cte") {
            // The window options share documentWindow and documentArgument, so one run opens one
            // of them and the last given wins. The IDs are stored without a pattern test.
            out.documentWindow = QStringLiteral("documentos-cte");
            err = value(out.documentArgument);
        }
        else if (a == "--certificado") {
            out.documentWindow = QStringLiteral("certificado");
            // Stored as typed: code that reads this argument cannot assume it holds digits.
            err = value(out.documentArgument);
        }
        else if (a == "--nfe-texto") {
            out.documentWindow = QStringLiteral("nfe-texto");
            err = value(out.documentArgument);
            // One or two letters, a colon and a list of digits. The letters are not compared with
            // the types the usage text names, so "es:57,58" passes and so does "ZZ:1"; zeros and
            // leading zeros pass as well.
            if (!err && !QRegularExpression(QStringLiteral("^[A-Za-z]{1,2}:[0-9]+(,[0-9]+)*$")).match(out.documentArgument.trimmed()).hasMatch())
                err = QStringLiteral("--nfe-texto precisa de TIPO:SEQ[,SEQ...] (por exemplo ES:57), não \"%1\"").arg(out.documentArgument);
        }
        else if (a == "--transferencia-caixas" || a == "--desfaz-transferencia-caixas") {
            // Dropping the two dashes makes the option's own name the window's name, which keeps
            // the two directions apart with one branch. Renaming either option therefore also
            // changes the value that readers of documentWindow compare.
            out.documentWindow = a.mid(2);
            err = value(out.documentArgument);
            // Only the shape is tested: "12:34" passes, and so do "0:34" and "12:12".
            if (!err && !QRegularExpression(QStringLiteral("^[0-9]+:[0-9]+$")).match(out.documentArgument.trimmed()).hasMatch())
                err = QStringLiteral("%1 precisa de ORIGEM:DESTINO (os SEQUENCIAL_PEDIDO), não \"%2\"").arg(a, out.documentArgument);
        }
        else if (a == "--seta-chave-nfse") {
            out.documentWindow = QStringLiteral("seta-chave-nfse");
            err = value(out.documentArgument);
            // Leading zeros are allowed and, as the argument stays text, they are kept: "0007" is
            // stored as "0007".
            if (!err && !QRegularExpression(QStringLiteral("^[0-9]+$")).match(out.documentArgument.trimmed()).hasMatch())
                err = QStringLiteral("--seta-chave-nfse precisa do número do RPS, não \"%1\"").arg(out.documentArgument);
        }
        else if (a == "--valida-numero-nota") {
            out.documentWindow = QStringLiteral("valida-numero-nota");
            err = value(out.documentArgument);
            // No zero and no leading zero, so "0" and "012" are refused. The number of digits has
            // no limit here, so a later conversion can still overflow.
            if (!err && !QRegularExpression(QStringLiteral("^[1-9][0-9]*$")).match(out.documentArgument.trimmed()).hasMatch())
                err = QStringLiteral("--valida-numero-nota precisa do número esperado da nota, não \"%1\"").arg(out.documentArgument);
        }
        else if (a == "--cupom") {
            out.documentWindow = QStringLiteral("cupom");
            err = value(out.documentArgument);
            // Same form as --valida-numero-nota: a positive number without leading zeros.
            if (!err && !QRegularExpression(QStringLiteral("^[1-9][0-9]*$")).match(out.documentArgument.trimmed()).hasMatch())
                err = QStringLiteral("--cupom precisa do ID_CUPOM do cupom, não \"%1\"").arg(out.documentArgument);
        }
        else if (a == "--modeless") out.modeless = true;
        else if (a == "--help" || a == "-h") out.help = true;
        else err = QStringLiteral("opção desconhecida \"%1\"").arg(a);
        // The one exit for errors of a single option. It comes before the next argument is read,
        // so only the first mistake is reported, and --help does not hide a wrong option beside
        // it.
        if (err)
            return err;
    }
    // An item of 0 is a request too, so "not given" has to be a negative value in the struct the
    // caller passes. The invoice must already exist: "--invoice 0 --item 3" is refused, because a
    // new invoice has no items to open.
    if (out.item >= 0 && out.invoice <= 0)
        return QStringLiteral("--item precisa de --invoice N com uma nota existente");
    // These three only shape a print run. An empty --layout or --queue value counts as not given
    // here.
    if (out.printInvoice <= 0 && (!out.printLayout.isEmpty() || !out.printOutput.isEmpty() || !out.printQueue.isEmpty()))
        return QStringLiteral("--layout, --output e --queue precisam de --print-invoice N");
    // A print goes either to a file or to a queue, and neither takes precedence over the other.
    if (!out.printOutput.isEmpty() && !out.printQueue.isEmpty())
        return QStringLiteral("--output e --queue não podem ser usados juntos");
    return std::nullopt;
}

// The text is written by hand and nothing ties it to the parser: an option added to, renamed in or
// given other limits in parseHostOptions() has to be changed here as well.
QString hostUsage()
{
    // The pieces are joined with nothing between them, so each must end in its own newline. The
    // last one does too, and the caller need not add one.
    return QStringLiteral(
        "uso: korva-host [--database ARQUIVO] [--language N] [--company N] [--modeless]\n"
        "                [--screenshot ARQUIVO.png] [--invoice N [--item K]] [--import-xml DOC.xml]\n"
        "                [--print-invoice N [--layout EXPORTACAO] [--output F.txt|F.prn | --queue FILA]]\n"
        "                [--edoc nfe:ID|cte:ID,...|viagem:ID|mdfe:ID,...|romaneio:ID|nfse:ID,...]\n"
        "                [--documentos | --documentos-cte IDS | --certificado N | --nfe-texto TIPO:SEQS]\n"
        "                [--layouts-nota-fiscal]\n"
        "                [--transferencia-caixas O:D | --desfaz-transferencia-caixas O:D] [--cupom ID]\n"
        "                [--valida-numero-nota N] [--seta-chave-nfse RPS]\n"
        "  --database ARQUIVO    banco de dados embutido (criado com os dados de demonstração\n"
        "                        quando não existe), ou postgresql://usuário@servidor[:porta]/banco,\n"
        "                        um banco num servidor criado por scripts/create-server-db.sh\n"
        "                        (a senha do servidor vem da configuração DATABASE_PASSWORD ou de\n"
        "                        ~/.pgpass, nunca da linha de comando)\n"
        "  --language N          língua da sessão: 1 português, 2 espanhol, 3 inglês. Na lista\n"
        "                        de notas de entrada muda os textos do próprio Qt (botões dos\n"
        "                        diálogos, diálogo de arquivos, menu de contexto dos textos);\n"
        "                        as legendas e mensagens da lista ficam em português\n"
        "  --company N           empresa da sessão; precisa existir e o usuário precisa ter\n"
        "                        permissão nela\n"
        "  --modeless            abre a janela sem esperar que ela feche\n"
        "  --screenshot ARQUIVO  desenha a janela fora da tela num PNG e termina\n"
        "  --import-xml DOC.xml  gera a nota de entrada de uma NF-e 2.00/3.10/4.00 ou CT-e\n"
        "                        1.04/2.00/3.00/4.00 (arquivo, ou a chave de acesso de um documento\n"
        "                        armazenado) sem mostrar janelas, com os mapeamentos já gravados;\n"
        "                        fecha a nota de uma NF-e 4.00 ou CT-e 3.00/4.00, a das demais fica\n"
        "                        aberta para ser fechada no editor; imprime o número e o sequencial\n"
        "                        da nota, ou os erros; o arquivo precisa ser um arquivo comum de até\n"
        "                        50 MB\n"
        "  --edoc nfe:ID         abre o Gerenciador e-Doc na NF-e cujo ID_NOTA_FISCAL é ID\n"
        "  --edoc cte:ID,...     abre o Gerenciador e-Doc na aba CTe com os CT-e (ID_CTE) dados\n"
        "  --edoc viagem:ID      abre o Gerenciador e-Doc na aba Viagem com os CT-e da viagem, com a aba MDFe ao lado quando há manifestos\n"
        "  --edoc mdfe:ID,...    abre o Gerenciador e-Doc na aba MDFe com os manifestos (ID_MDFE) dados\n"
        "  --edoc romaneio:ID    abre o Gerenciador e-Doc nas NF-e do romaneio, com a aba MDFe ao lado quando há manifestos\n"
        "  --edoc nfse:ID,...    abre o Gerenciador e-Doc na aba NFSe com as notas de serviço (ID_NOTA_FISCAL) dadas\n"
        "                        (o manager de demonstração: korva-manager-demo)\n"
        "  --invoice N           abre no editor a nota cujo SEQUENCIAL_NOTA_ENTRADA é N\n"
        "                        (0: uma nota nova) em vez da lista\n"
        "  --item K              com --invoice N: abre também o item cujo SEQUENCIAL_ITEM_ENTRADA\n"
        "                        é K no editor de itens (0: um item novo)\n"
        "  --print-invoice N     imprime a nota cujo SEQUENCIAL_NOTA_ENTRADA é N no formulário da\n"
        "                        exportação de impressão e termina; marca a nota como impressa\n"
        "                        quando o trabalho foi aceito\n"
        "  --layout EXPORTACAO   a exportação de impressão (ex_imprime_nota_entrada_velmora ...);\n"
        "                        sem ela, a da configuração imprime_nota_entrada\n"
        "  --output F.txt|F.prn  grava a impressão num arquivo: .txt o texto das páginas, .prn o\n"
        "                        trabalho ESC/P; sem janelas\n"
        "  --queue FILA          envia a impressão à fila do CUPS, sem o diálogo de configuração\n"
        "  --documentos          abre a impressão de modelos de documentos em vez da lista\n"
        "  --layouts-nota-fiscal abre a lista de layouts de formulário de nota fiscal e seu editor\n"
        "  --documentos-cte IDS  abre a impressão dos documentos de transporte dos CT-e de ID_CTE\n"
        "                        IDS (separados por vírgula)\n"
        "  --certificado N       abre a guia de trânsito / certificado sanitário da nota de saída\n"
        "                        cujo SEQUENCIAL_NOTA_SAIDA é N\n"
        "  --nfe-texto TIPO:SEQS gera o arquivo NF-e texto das notas (TIPO F, A, DE, DS, FE, ES ou\n"
        "                        EC; SEQS os sequenciais separados por vírgula) da empresa da\n"
        "                        sessão, sem janelas, e imprime o caminho do arquivo\n"
        "  --transferencia-caixas O:D  abre a exportação de produtos expedidos como o cancelamento\n"
        "                        de NF-e a mostra: as caixas do pedido O vão para o pedido D\n"
        "  --desfaz-transferencia-caixas O:D  devolve sem janelas as caixas do pedido D ao pedido O\n"
        "  --cupom ID            abre o cupom ID_CUPOM do ponto de venda com sua fita e um botão por\n"
        "                        operação de NFC-e e CF-e SAT\n"
        "  --valida-numero-nota N  abre a confirmação do número da primeira nota dos formulários\n"
        "                        pré-numerados, esperando N, e imprime se foi confirmado\n"
        "  --seta-chave-nfse RPS abre a chave da NFS-e do RPS rejeitado, gravada no banco do Manager\n"
        "                        NFS-e da configuração EDOC_NFSE_BANCO\n");
}

// Looks only at environment variables and connects to nothing, so true means that a display is
// configured, not that it answers.
bool displayAvailable()
{
    // A variable set to an empty text counts as unset. QT_QPA_PLATFORM is enough by itself,
    // because a Qt platform chosen there, such as offscreen, may need no display server.
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}
