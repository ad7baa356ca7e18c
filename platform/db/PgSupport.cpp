// What a PostgreSQL database needs before the layer speaks Oracle SQL to it: the schema
// korva_ora with the functions and operators the translated statements call (the names
// the SQLite backend registers in C++: ORA_SYSDATE, ORA_CONCAT's ORA_TXT, ORA_DIVISOR, the
// Oracle library's NVL2, TO_CHAR, TO_DATE, ADD_MONTHS ...), the one-row table DUAL and the
// tables of users' and roles' digests. Sessions find korva_ora through their search path
// ("public, korva_ora, pg_catalog"), so that its operators on dates (d + 1, d2 - d1) and its
// overloads win over the built-in ones of the same types.
//
// The session settings the functions read (set by the connection when they change):
// korva.user, korva.uid, korva.clock_offset (days), korva.decimal and korva.group.
#include "platform/db/PgSupport.h"

#include <string>

namespace platform::db {

namespace {

// Switching check_function_bodies off lets a body name a function created further down:
// ora_divisor(TEXT) calls to_number, which comes several parts later. SET LOCAL lasts only to the
// end of the transaction, so the whole script has to run inside one. IF NOT EXISTS leaves an
// existing table as it is, so a column changed here does not reach a database that already has the
// table. The guarded INSERT keeps DUAL at one row when the script runs again. setting() gives its
// fallback both for a setting that was not set and for an empty one.
constexpr const char* kPgSchemaAndTables = R"SQL(
SET LOCAL check_function_bodies = off;
CREATE SCHEMA IF NOT EXISTS korva_ora;
CREATE TABLE IF NOT EXISTS public.dual (dummy VARCHAR(1));
INSERT INTO public.dual SELECT 'X' WHERE NOT EXISTS (SELECT 1 FROM public.dual);
CREATE TABLE IF NOT EXISTS korva_ora.ora_user (name TEXT PRIMARY KEY, user_id BIGINT NOT NULL,
    salt BYTEA NOT NULL, hash BYTEA NOT NULL);
CREATE TABLE IF NOT EXISTS korva_ora.ora_role (name TEXT PRIMARY KEY, salt BYTEA NOT NULL, hash BYTEA NOT NULL);
CREATE TABLE IF NOT EXISTS korva_ora.ora_version (version INT NOT NULL);

CREATE OR REPLACE FUNCTION korva_ora.setting(name TEXT, fallback TEXT) RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT COALESCE(NULLIF(current_setting(name, true), ''), fallback) $$;
)SQL";

// The offset is a fraction of days: '0.5' moves the clock twelve hours ahead. date_trunc has to
// come before the cast, because timestamp(0) rounds: 10:00:00.7 would become 10:00:01, a second
// not yet reached. localtimestamp is the start time of the transaction, so calls within one
// transaction agree as long as the offset stays the same. Without its setting ora_user gives NULL
// and ora_uid gives 0. The three are STABLE, not IMMUTABLE, since their results depend on session
// settings.
constexpr const char* kPgSessionFunctions = R"SQL(
-- The session: SYSDATE (moved by the connection's clock offset, whole seconds), USER, UID.
CREATE OR REPLACE FUNCTION korva_ora.ora_sysdate() RETURNS TIMESTAMP(0)
    LANGUAGE sql STABLE AS $$
    SELECT date_trunc('second', localtimestamp
        + korva_ora.setting('korva.clock_offset', '0')::float8 * interval '1 day')::timestamp(0) $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_user() RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.setting('korva.user', NULL) $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_uid() RETURNS BIGINT
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.setting('korva.uid', '0')::bigint $$;
)SQL";

// The cast to regclass looks the sequence up by name, and its undefined_table error becomes
// ORA-02289. ora_rowseq keeps 'run/taken' in a session setting whose name joins the id and the md5
// of the sequence, so that different ids count apart and any sequence name yields a valid setting
// name. With mentions = 2, taken = 0 calls nextval, 1 repeats it through currval, and 2 starts the
// next row with nextval. `mentions` must therefore equal the real number of calls per row, or rows
// share or skip values. greatest() avoids a modulo by zero.
constexpr const char* kPgSequenceFunctions = R"SQL(
-- Sequences: the server's own, never given back by a rollback.
CREATE OR REPLACE FUNCTION korva_ora.ora_nextval(seq TEXT) RETURNS BIGINT
    LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    RETURN nextval(seq::regclass);
EXCEPTION WHEN undefined_table THEN
    RAISE EXCEPTION 'ORA-02289: a sequência % não existe', upper(seq);
END $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_currval(seq TEXT) RETURNS BIGINT
    LANGUAGE plpgsql VOLATILE AS $$
BEGIN
    RETURN currval(seq::regclass);
EXCEPTION WHEN undefined_table THEN
    RAISE EXCEPTION 'ORA-02289: a sequência % não existe', upper(seq);
WHEN object_not_in_prerequisite_state THEN
    RAISE EXCEPTION 'ORA-08002: a sequência %.CURRVAL ainda não foi definida nesta sessão', upper(seq);
END $$;
-- One value per row however often the row names the sequence: the first of `mentions`
-- mentions takes the next value, the others give it again. The count starts anew at every
-- run of the statement: it is kept with the run's statement_timestamp() (the time the
-- statement's message arrived), so that no statement has to reset it first.
CREATE OR REPLACE FUNCTION korva_ora.ora_rowseq(seq TEXT, mentions INT, id INT) RETURNS BIGINT
    LANGUAGE plpgsql VOLATILE AS $$
DECLARE
    key TEXT := 'korva.rs' || id || '_' || md5(seq);
    run TEXT := statement_timestamp()::text;
    state TEXT := korva_ora.setting(key, '');
    taken BIGINT := 0;
    v BIGINT;
BEGIN
    IF split_part(state, '/', 1) = run THEN taken := split_part(state, '/', 2)::bigint; END IF;
    IF taken % greatest(mentions, 1) = 0 THEN v := korva_ora.ora_nextval(seq);
    ELSE v := korva_ora.ora_currval(seq);
    END IF;
    PERFORM set_config(key, run || '/' || (taken + 1)::text, false);
    RETURN v;
END $$;
)SQL";

// ora_divisor wraps only the right side of a division. Returning NUMERIC is what makes the
// division decimal: 1/24 between two integers would give 0. A NULL divisor passes the test, since
// NULL = 0 is not true, and the quotient is then NULL. The other overloads convert and go through
// the NUMERIC one, so the zero check stands in one place. remainder rounds the quotient instead of
// cutting it: for 11 and 4, 2.75 rounds to 3 and the result is 11 - 12 = -1, where a modulo gives
// 3.
constexpr const char* kPgNumberFunctions = R"SQL(
-- Numbers: decimal division refusing a zero divisor (1/24 is a fraction, as on Oracle).
CREATE OR REPLACE FUNCTION korva_ora.ora_divisor(x NUMERIC) RETURNS NUMERIC
    LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
    IF x = 0 THEN RAISE EXCEPTION 'ORA-01476: o divisor é igual a zero'; END IF;
    RETURN x;
END $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_divisor(x INT) RETURNS NUMERIC
    LANGUAGE sql IMMUTABLE AS $$ SELECT korva_ora.ora_divisor(x::numeric) $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_divisor(x BIGINT) RETURNS NUMERIC
    LANGUAGE sql IMMUTABLE AS $$ SELECT korva_ora.ora_divisor(x::numeric) $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_divisor(x FLOAT8) RETURNS NUMERIC
    LANGUAGE sql IMMUTABLE AS $$ SELECT korva_ora.ora_divisor(x::numeric) $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_divisor(x TEXT) RETURNS NUMERIC
    LANGUAGE sql IMMUTABLE AS $$ SELECT korva_ora.ora_divisor(korva_ora.to_number(x)) $$;
-- The server computes in decimal already: the decimal value is the value.
CREATE OR REPLACE FUNCTION korva_ora.ora_decimal(x anyelement) RETURNS anyelement
    LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION korva_ora.remainder(x NUMERIC, y NUMERIC) RETURNS NUMERIC
    LANGUAGE sql IMMUTABLE AS $$ SELECT x - y * round(x / korva_ora.ora_divisor(y)) $$;
)SQL";

// Adding 0.5 to a date adds twelve hours, and 02/01 12:00 minus 01/01 00:00 is 129600 seconds /
// 86400 = 1.5. Inside ts_plus and ts_minus the right operand is an interval, which selects the
// built-in operator, so they do not call themselves. Addition needs two functions because an
// operator is bound to the types of its left and right sides. CREATE OPERATOR has no OR REPLACE
// form, hence the drops that let the script run again, and each function must exist before the
// operator that names it.
constexpr const char* kPgDateArithmetic = R"SQL(
-- Dates are TIMESTAMP(0); Oracle's arithmetic counts days.
CREATE OR REPLACE FUNCTION korva_ora.ts_plus(d TIMESTAMP, n NUMERIC) RETURNS TIMESTAMP
    LANGUAGE sql IMMUTABLE AS $$ SELECT d + n * interval '1 day' $$;
CREATE OR REPLACE FUNCTION korva_ora.ts_plus_rev(n NUMERIC, d TIMESTAMP) RETURNS TIMESTAMP
    LANGUAGE sql IMMUTABLE AS $$ SELECT d + n * interval '1 day' $$;
CREATE OR REPLACE FUNCTION korva_ora.ts_minus(d TIMESTAMP, n NUMERIC) RETURNS TIMESTAMP
    LANGUAGE sql IMMUTABLE AS $$ SELECT d - n * interval '1 day' $$;
CREATE OR REPLACE FUNCTION korva_ora.ts_diff(a TIMESTAMP, b TIMESTAMP) RETURNS NUMERIC
    LANGUAGE sql IMMUTABLE AS $$ SELECT (extract(epoch FROM a) - extract(epoch FROM b)) / 86400 $$;
DROP OPERATOR IF EXISTS korva_ora.+ (TIMESTAMP, NUMERIC);
DROP OPERATOR IF EXISTS korva_ora.+ (NUMERIC, TIMESTAMP);
DROP OPERATOR IF EXISTS korva_ora.- (TIMESTAMP, NUMERIC);
DROP OPERATOR IF EXISTS korva_ora.- (TIMESTAMP, TIMESTAMP);
CREATE OPERATOR korva_ora.+ (LEFTARG = TIMESTAMP, RIGHTARG = NUMERIC, FUNCTION = korva_ora.ts_plus);
CREATE OPERATOR korva_ora.+ (LEFTARG = NUMERIC, RIGHTARG = TIMESTAMP, FUNCTION = korva_ora.ts_plus_rev);
CREATE OPERATOR korva_ora.- (LEFTARG = TIMESTAMP, RIGHTARG = NUMERIC, FUNCTION = korva_ora.ts_minus);
CREATE OPERATOR korva_ora.- (LEFTARG = TIMESTAMP, RIGHTARG = TIMESTAMP, FUNCTION = korva_ora.ts_diff);
)SQL";

constexpr const char* kPgValueTexts = R"SQL(
-- Texts of values, as '||' and TO_CHAR without a mask print them: numbers with the
-- session's decimal separator and no trailing zeros, dates as DD/MM/YYYY.
CREATE OR REPLACE FUNCTION korva_ora.ora_txt(x TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_txt(x NUMERIC) RETURNS TEXT
    LANGUAGE sql STABLE AS $$
    SELECT replace(CASE WHEN t LIKE '0.%' THEN substr(t, 2) WHEN t LIKE '-0.%' THEN '-' || substr(t, 3) ELSE t END,
                   '.', korva_ora.setting('korva.decimal', ','))
      FROM (SELECT trim_scale(x)::text t) s $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_txt(x BIGINT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT x::text $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_txt(x INT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT x::text $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_txt(x FLOAT8) RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.ora_txt(x::numeric) $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_txt(x TIMESTAMP) RETURNS TEXT
    LANGUAGE sql IMMUTABLE AS $$ SELECT to_char(x, 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_date_to_char(x TIMESTAMP) RETURNS TEXT
    LANGUAGE sql IMMUTABLE AS $$ SELECT to_char(x, 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_date_to_char(x TIMESTAMP, mask TEXT) RETURNS TEXT
    LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(to_char(x, mask), '') $$;
)SQL";

// The calls to pg_catalog.to_char must stay qualified: with korva_ora first in the search path,
// the plain name would find the same function again and recurse. For 2800 under 'L9G999D00' the
// server gives 'R$ 2,800.00' when its numeric locale is C; the pattern moves the blank in front,
// and translate swaps both separators, giving ' R$2.800,00'. translate does this in one pass,
// where two replaces in turn would mix them up. It maps character by character, so each separator
// setting must be a single character.
constexpr const char* kPgToChar = R"SQL(
-- TO_CHAR: numbers print with the session's separators (G, D; L is "R$", written next to the
-- number's first digit as Oracle does: '   R$2.800,00', where the server left the blanks after
-- it); a mask written with a literal '.' and ',' (no D nor G outside quotes) prints them as
-- written, as Oracle does.
CREATE OR REPLACE FUNCTION korva_ora.to_char(x NUMERIC) RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.ora_txt(x) $$;
CREATE OR REPLACE FUNCTION korva_ora.to_char(x BIGINT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT x::text $$;
CREATE OR REPLACE FUNCTION korva_ora.to_char(x INT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT x::text $$;
CREATE OR REPLACE FUNCTION korva_ora.to_char(x TEXT) RETURNS TEXT LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION korva_ora.to_char(x TIMESTAMP) RETURNS TEXT
    LANGUAGE sql IMMUTABLE AS $$ SELECT to_char(x, 'DD/MM/YYYY') $$;
CREATE OR REPLACE FUNCTION korva_ora.to_char(x TIMESTAMP, mask TEXT) RETURNS TEXT
    LANGUAGE sql IMMUTABLE AS $$ SELECT NULLIF(pg_catalog.to_char(x, mask), '') $$;
CREATE OR REPLACE FUNCTION korva_ora.to_char(x NUMERIC, mask TEXT) RETURNS TEXT
    LANGUAGE sql STABLE AS $$
    SELECT NULLIF(CASE WHEN regexp_replace(mask, '"[^"]*"', '', 'g') ~* '[dg]'
                       THEN translate(regexp_replace(pg_catalog.to_char(x, replace(mask, 'L', '"R$"')), '^R\$( +)', '\1R$'),
                                      '.,', korva_ora.setting('korva.decimal', ',') || korva_ora.setting('korva.group', '.'))
                       ELSE regexp_replace(pg_catalog.to_char(x, replace(mask, 'L', '"R$"')), '^R\$( +)', '\1R$') END, '') $$;
CREATE OR REPLACE FUNCTION korva_ora.to_char(x FLOAT8, mask TEXT) RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.to_char(x::numeric, mask) $$;
-- An integer under a mask too (the server's own to_char(integer, text) was taken for it, with
-- its locale's separators and no currency symbol).
CREATE OR REPLACE FUNCTION korva_ora.to_char(x BIGINT, mask TEXT) RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.to_char(x::numeric, mask) $$;
CREATE OR REPLACE FUNCTION korva_ora.to_char(x INT, mask TEXT) RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.to_char(x::numeric, mask) $$;
)SQL";

// Group separators go before the decimal one becomes a point; in the other order the new point
// would be stripped as a group mark. '1.234,56' becomes '1234,56', then 1234.56. Without a decimal
// separator the text is cast as it stands, so '1.5' is 1.5 and '1.234' is 1.234, not 1234. Blank
// text gives NULL, and the error quotes the text as it came, before trimming. ora_number_cmp has
// an overload for each type, so a comparison can wrap a side whether it is text or already a
// number.
constexpr const char* kPgToNumber = R"SQL(
-- TO_NUMBER of a text written with the session's separators.
CREATE OR REPLACE FUNCTION korva_ora.to_number(x TEXT) RETURNS NUMERIC
    LANGUAGE plpgsql STABLE AS $$
DECLARE
    dec TEXT := korva_ora.setting('korva.decimal', ',');
    grp TEXT := korva_ora.setting('korva.group', '.');
    t TEXT := btrim(x);
BEGIN
    IF t IS NULL OR t = '' THEN RETURN NULL; END IF;
    IF position(dec IN t) > 0 THEN t := replace(replace(t, grp, ''), dec, '.'); END IF;
    RETURN t::numeric;
EXCEPTION WHEN invalid_text_representation THEN
    RAISE EXCEPTION 'ORA-01722: número inválido: ''%''', x;
END $$;
CREATE OR REPLACE FUNCTION korva_ora.to_number(x NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_number_cmp(x TEXT) RETURNS NUMERIC
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.to_number(x) $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_number_cmp(x NUMERIC) RETURNS NUMERIC LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
)SQL";

// The ISO test is anchored only at the start, so a time after the date goes into the cast with it.
// The other shapes are tried from the longest down; a bare '05/03/2024' reaches the last line and
// means midnight. to_timestamp reads the text in the session's time zone, and the cast to
// timestamp(0) turns it back in the same zone, which keeps the written hour. An impossible day
// such as 31/02/2024 ends as ORA-01858 too. With a mask there is no handler, and the server's own
// error comes through.
constexpr const char* kPgToDate = R"SQL(
-- TO_DATE: DD/MM/YYYY [HH24:MI[:SS]] or ISO without a mask.
CREATE OR REPLACE FUNCTION korva_ora.to_date(x TEXT) RETURNS TIMESTAMP(0)
    LANGUAGE plpgsql STABLE AS $$
BEGIN
    IF x IS NULL THEN RETURN NULL; END IF;
    IF x ~ '^\d{4}-\d{2}-\d{2}' THEN RETURN x::timestamp(0); END IF;
    IF x ~ '^\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}:\d{2}$' THEN RETURN to_timestamp(x, 'DD/MM/YYYY HH24:MI:SS')::timestamp(0); END IF;
    IF x ~ '^\d{1,2}/\d{1,2}/\d{4} \d{1,2}:\d{2}$' THEN RETURN to_timestamp(x, 'DD/MM/YYYY HH24:MI')::timestamp(0); END IF;
    RETURN to_timestamp(x, 'DD/MM/YYYY')::timestamp(0);
EXCEPTION WHEN datetime_field_overflow OR invalid_datetime_format THEN
    RAISE EXCEPTION 'ORA-01858: foi encontrado um caractere não numérico onde era esperado um numérico';
END $$;
CREATE OR REPLACE FUNCTION korva_ora.to_date(x TEXT, mask TEXT) RETURNS TIMESTAMP(0)
    LANGUAGE sql STABLE AS $$ SELECT to_timestamp(x, mask)::timestamp(0) $$;
CREATE OR REPLACE FUNCTION korva_ora.to_date(x TIMESTAMP) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_date_cmp(x TEXT) RETURNS TIMESTAMP(0)
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.to_date(x) $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_date_cmp(x TIMESTAMP) RETURNS TIMESTAMP(0) LANGUAGE sql IMMUTABLE AS $$ SELECT x $$;
)SQL";

// An unlisted mask, 'DD' among them, truncates to the day. round moves noon and later to the next
// day. add_months keeps a month's last day last: 28/02/2023 plus 1 gives 31/03/2023, while
// 30/01/2023 plus 1 is cut to 28/02/2023. In these bodies d - date_trunc('day', d) is the time of
// day, which korva_ora's operators take as a fraction of days and add back. months_between is
// whole for equal days or two month ends; otherwise the rest counts in 31sts: 15/03 against 01/03
// gives 14/31.
constexpr const char* kPgDateTruncRound = R"SQL(
-- TRUNC and ROUND of dates, with Oracle's masks.
CREATE OR REPLACE FUNCTION korva_ora.trunc(d TIMESTAMP) RETURNS TIMESTAMP(0)
    LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', d) $$;
CREATE OR REPLACE FUNCTION korva_ora.trunc(d TIMESTAMP, mask TEXT) RETURNS TIMESTAMP(0)
    LANGUAGE sql IMMUTABLE AS $$
    SELECT date_trunc(CASE upper(mask) WHEN 'MM' THEN 'month' WHEN 'MONTH' THEN 'month' WHEN 'MON' THEN 'month'
                       WHEN 'YYYY' THEN 'year' WHEN 'YEAR' THEN 'year' WHEN 'YY' THEN 'year' WHEN 'Q' THEN 'quarter'
                       WHEN 'HH' THEN 'hour' WHEN 'HH24' THEN 'hour' WHEN 'MI' THEN 'minute' WHEN 'IW' THEN 'week'
                       ELSE 'day' END, d) $$;
CREATE OR REPLACE FUNCTION korva_ora.round(d TIMESTAMP) RETURNS TIMESTAMP(0)
    LANGUAGE sql IMMUTABLE AS $$ SELECT date_trunc('day', d + interval '12 hours') $$;
CREATE OR REPLACE FUNCTION korva_ora.add_months(d TIMESTAMP, n NUMERIC) RETURNS TIMESTAMP(0)
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN date_trunc('day', d) = date_trunc('month', d) + interval '1 month' - interval '1 day'
                THEN date_trunc('month', d + trunc(n) * interval '1 month') + interval '1 month' - interval '1 day'
                     + (d - date_trunc('day', d))
                ELSE d + trunc(n) * interval '1 month' END $$;
CREATE OR REPLACE FUNCTION korva_ora.last_day(d TIMESTAMP) RETURNS TIMESTAMP(0)
    LANGUAGE sql IMMUTABLE AS $$
    SELECT date_trunc('month', d) + interval '1 month' - interval '1 day' + (d - date_trunc('day', d)) $$;
CREATE OR REPLACE FUNCTION korva_ora.months_between(a TIMESTAMP, b TIMESTAMP) RETURNS NUMERIC
    LANGUAGE sql IMMUTABLE AS $$
    SELECT (extract(year FROM a) - extract(year FROM b)) * 12 + extract(month FROM a) - extract(month FROM b)
         + CASE WHEN extract(day FROM a) = extract(day FROM b)
                  OR (a::date = (date_trunc('month', a) + interval '1 month - 1 day')::date
                      AND b::date = (date_trunc('month', b) + interval '1 month - 1 day')::date) THEN 0
                ELSE (extract(day FROM a) - extract(day FROM b)
                      + (extract(epoch FROM a::time) - extract(epoch FROM b::time)) / 86400) / 31 END $$;
CREATE OR REPLACE FUNCTION korva_ora.ora_extract(part TEXT, d TIMESTAMP) RETURNS NUMERIC
    LANGUAGE sql IMMUTABLE AS $$ SELECT date_part(lower(part), d)::numeric $$;
)SQL";

// A negative start in substr counts from the end, and the length is then cut from that piece:
// 'ABCDE', -3, 2 gives 'CDE', then 'CD'. The INT overloads keep integer arguments from matching
// the built-in substr exactly. instr resumes one character after the start of a match, so
// overlapping matches count: for 'an' in 'banana', second occurrence, it finds 2, goes on from 3
// and returns 4. A negative start walks leftwards: -1 begins at character 6 and finds 4. The
// numeric lpad and rpad pad the text ora_txt gives, decimal separator included.
constexpr const char* kPgTextFunctions = R"SQL(
-- Texts.
CREATE OR REPLACE FUNCTION korva_ora.nvl2(x anycompatible, a anycompatible, b anycompatible) RETURNS anycompatible
    LANGUAGE sql IMMUTABLE AS $$ SELECT CASE WHEN x IS NOT NULL THEN a ELSE b END $$;
CREATE OR REPLACE FUNCTION korva_ora.substr(s TEXT, p NUMERIC) RETURNS TEXT
    LANGUAGE sql IMMUTABLE AS $$
    SELECT NULLIF(CASE WHEN p < 0 THEN right(s, (-trunc(p))::int) WHEN p = 0 THEN s
                       ELSE pg_catalog.substr(s, trunc(p)::int) END, '') $$;
CREATE OR REPLACE FUNCTION korva_ora.substr(s TEXT, p NUMERIC, n NUMERIC) RETURNS TEXT
    LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN n < 1 THEN NULL ELSE
           NULLIF(pg_catalog.substr(korva_ora.substr(s, p), 1, trunc(n)::int), '') END $$;
CREATE OR REPLACE FUNCTION korva_ora.substr(s TEXT, p INT) RETURNS TEXT
    LANGUAGE sql IMMUTABLE AS $$ SELECT korva_ora.substr(s, p::numeric) $$;
CREATE OR REPLACE FUNCTION korva_ora.substr(s TEXT, p INT, n INT) RETURNS TEXT
    LANGUAGE sql IMMUTABLE AS $$ SELECT korva_ora.substr(s, p::numeric, n::numeric) $$;
CREATE OR REPLACE FUNCTION korva_ora.substr(s NUMERIC, p NUMERIC, n NUMERIC) RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT korva_ora.substr(korva_ora.ora_txt(s), p, n) $$;
CREATE OR REPLACE FUNCTION korva_ora.instr(s TEXT, t TEXT, p NUMERIC DEFAULT 1, occurrence NUMERIC DEFAULT 1) RETURNS NUMERIC
    LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    pos INT := trunc(p)::int;
    found INT := 0;
    at INT;
BEGIN
    IF s IS NULL OR t IS NULL THEN RETURN NULL; END IF;
    IF pos > 0 THEN
        LOOP
            at := position(t IN pg_catalog.substr(s, pos));
            IF at = 0 THEN RETURN 0; END IF;
            found := found + 1;
            IF found = occurrence THEN RETURN pos + at - 1; END IF;
            pos := pos + at;
        END LOOP;
    END IF;
    pos := length(s) + pos + 1;
    WHILE pos >= 1 LOOP
        IF pg_catalog.substr(s, pos, length(t)) = t THEN
            found := found + 1;
            IF found = occurrence THEN RETURN pos; END IF;
        END IF;
        pos := pos - 1;
    END LOOP;
    RETURN 0;
END $$;
CREATE OR REPLACE FUNCTION korva_ora.lpad(s NUMERIC, n INT, f TEXT DEFAULT ' ') RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT NULLIF(pg_catalog.lpad(korva_ora.ora_txt(s), n, f), '') $$;
CREATE OR REPLACE FUNCTION korva_ora.rpad(s NUMERIC, n INT, f TEXT DEFAULT ' ') RETURNS TEXT
    LANGUAGE sql STABLE AS $$ SELECT NULLIF(pg_catalog.rpad(korva_ora.ora_txt(s), n, f), '') $$;
)SQL";

} // namespace

// Returns many statements in one text, which PQexec accepts and PQexecParams does not. The script
// can run again on a prepared database, but CREATE OR REPLACE FUNCTION cannot change a return type
// or rename a parameter; such a change needs a DROP FUNCTION first.
const char* pgSupportSql()
{
    // Joined once, on the first call, and kept for the process, so the returned pointer stays
    // valid and the caller must not free it.
    static const std::string script = [] {
        std::string all;
        // The schema part has to come first, as the others create their objects inside korva_ora.
        // A new part takes effect only once it is listed here.
        for (const char* part : {kPgSchemaAndTables, kPgSessionFunctions, kPgSequenceFunctions, kPgNumberFunctions,
                                 kPgDateArithmetic, kPgValueTexts, kPgToChar, kPgToNumber, kPgToDate, kPgDateTruncRound,
                                 kPgTextFunctions})
            all += part;
        return all;
    }();
    return script.c_str();
}

} // namespace platform::db
