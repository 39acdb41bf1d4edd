// User labels, arrows and tic definitions: the set options that change their lists.
// Every parser reads its whole option before touching a list, so a failing option leaves the
// list as it was.
#include <cmath>
#include <new>

#include "core/settings.h"
#include "core/util.h"
#include "expr/eval.h"
#include "expr/internal.h"
#include "settings/setshow.h"

namespace {

// A positive tag from an expression, truncated towards zero.
int read_tag() {
    // Truncation comes before the test, so 0.9 becomes 0 and is refused while 2.7 means tag 2.
    // Writing the test as !(d > 0) refuses NaN as well.
    double d = std::trunc(real_expression());
    if (!(d > 0)) int_error("tag must be > zero", c_token);
    int32_t tag;
    if (!checked_int(d, &tag)) int_error("tag too large", c_token);
    return tag;
}

// x "," y [ "," z ] after the keyword; missing names the message when nothing follows it.
void read_coords(double *x, double *y, double *z, const char *missing) {
    if (END_OF_COMMAND()) int_error(missing, c_token);
    *x = real_expression();
    if (!equals(c_token, ",")) int_error("',' expected", c_token);
    c_token++;
    *y = real_expression();
    *z = 0;
    // The third coordinate is optional and stays 0 without a second comma. Whatever follows the
    // last expression is left at the cursor for the caller to judge.
    if (equals(c_token, ",")) {
        c_token++;
        *z = real_expression();
    }
}

// The justification word at the cursor, or the error message for anything else.
int read_justification() {
    // just has no value on the error path, so this relies on int_error not returning, as do the
    // other checks here.
    int just;
    if (almost_equals(c_token, "l$eft"))
        just = 0;
    else if (almost_equals(c_token, "c$entre") || almost_equals(c_token, "c$enter"))
        just = 1;
    else if (almost_equals(c_token, "r$ight"))
        just = 2;
    else
        int_error("bad syntax in set label", c_token);
    c_token++;
    return just;
}

template <typename T>
T *new_record(const char *purpose) {
    // The non-throwing form turns a failed allocation into an ordinary command error. The callers
    // wrap the raw pointer in a unique_ptr at once.
    T *p = new (std::nothrow) T;
    if (!p) int_error(strprintf("out of memory for %s", purpose), WITHOUT_CARET);
    return p;
}

// Finds the link where tag belongs in a list sorted by tag.
template <typename T>
std::unique_ptr<T> *find_slot(std::unique_ptr<T> &first, int tag) {
    // The result is the link itself, not the record, so the caller can insert without knowing the
    // predecessor. With tags 1, 3, 5, tag 4 gives the link in record 3, which holds 5; tag 3 gives
    // the link that holds 3. Past the end it is the last, empty link.
    std::unique_ptr<T> *link = &first;
    while (*link && (*link)->tag < tag) link = &(*link)->next;
    return link;
}

template <typename T>
int lowest_free_tag(const std::unique_ptr<T> &first) {
    // Counts along the list while the tags run 1, 2, 3 without a gap: tags 1, 2, 4 give 3, and an
    // empty list gives 1. This needs the ascending order that find_slot keeps.
    int i = 1;
    for (const T *p = first.get(); p && p->tag == i; p = p->next.get()) i++;
    return i;
}

// Unlinks the record after prev (or the first) and releases it.
template <typename T>
void unlink_after(std::unique_ptr<T> &first, T *prev, T *this_) {
    if (!this_) return;
    std::unique_ptr<T> &link = prev ? prev->next : first;
    // The record is taken out of its link before its successor is moved in. victim then owns that
    // one record with an empty next, so its release at the end of the function leaves the rest of
    // the list alone.
    std::unique_ptr<T> victim = std::move(link);
    link = std::move(victim->next);
}

// The tag of "set nolabel n" / "set noarrow n", deleted or reported as not found.
template <typename T>
void delete_tagged(std::unique_ptr<T> &first, const char *extra, const char *missing,
                   void (*del)(T *, T *)) {
    // Without a tag the whole list goes.
    if (END_OF_COMMAND()) {
        first.reset();
        return;
    }
    // The tag stays a double and is compared as one, so no range check is needed: a zero,
    // negative, NaN or huge value matches no record and ends in the missing message.
    double tag = std::trunc(real_expression());
    if (!END_OF_COMMAND()) int_error(extra, c_token);
    // The list has no back links, so the predecessor is carried along for del; it is null for the
    // first record.
    T *prev = nullptr;
    for (T *p = first.get(); p; prev = p, p = p->next.get())
        if (p->tag == tag) {
            del(prev, p);
            return;
        }
    int_error(missing, c_token);
}

}  // namespace

int assign_label_tag() { return lowest_free_tag(first_label); }
int assign_arrow_tag() { return lowest_free_tag(first_arrow); }

void delete_label(user_label *prev, user_label *this_) { unlink_after(first_label, prev, this_); }
void delete_arrow(user_arrow *prev, user_arrow *this_) { unlink_after(first_arrow, prev, this_); }

void set_label() {
    int tag;
    // A tag is an expression, so the command is tested for the words and strings that may stand in
    // its place. The words count here in full only; an abbreviation in this position is handed to
    // read_tag.
    if (END_OF_COMMAND() || isstring(c_token) || equals(c_token, "at") || equals(c_token, "left") ||
        equals(c_token, "center") || equals(c_token, "centre") || equals(c_token, "right"))
        tag = assign_label_tag();
    else
        tag = read_tag();

    bool has_text = false;
    std::string text;
    if (!END_OF_COMMAND() && isstring(c_token)) {
        text = token_unquoted(c_token).substr(0, LABEL_LIMIT);
        has_text = true;
        c_token++;
    }

    // The has_ flags separate a part that was left out from one given with the same value as the
    // default, so an existing label keeps what the command does not mention.
    bool has_just = false;
    int just = 0;
    if (!END_OF_COMMAND() && !equals(c_token, "at")) {
        just = read_justification();
        has_just = true;
    }

    bool has_pos = false;
    double x = 0, y = 0, z = 0;
    if (!END_OF_COMMAND() && equals(c_token, "at")) {
        c_token++;
        read_coords(&x, &y, &z, "coordinates expected");
        has_pos = true;
    }

    // The justification may stand before or after the position, but not in both places.
    if (!END_OF_COMMAND()) {
        if (has_just) int_error("only one justification is allowed", c_token);
        just = read_justification();
        has_just = true;
    }
    if (!END_OF_COMMAND()) int_error("extraenous or out-of-order arguments in set label", c_token);

    std::unique_ptr<user_label> *slot = find_slot(first_label, tag);
    user_label *l = slot->get();
    if (!l || l->tag != tag) {
        // The new record takes over the rest of the list before the link takes the record. In the
        // other order the old successor would be released. slot remains the link in the
        // predecessor, so it can be read again below.
        std::unique_ptr<user_label> fresh(new_record<user_label>("label"));
        fresh->tag = tag;
        fresh->next = std::move(*slot);
        *slot = std::move(fresh);
        l = slot->get();
    }
    // Changing label 3 with just a new string keeps its position and justification; a new label
    // keeps the record's own defaults for parts not given.
    if (has_pos) {
        l->x = x;
        l->y = y;
        l->z = z;
    }
    if (has_text) l->text = text;
    if (has_just) l->justification = just;
}

void set_nolabel() {
    delete_tagged<user_label>(first_label, "extraneous arguments to set nolabel", "label not found",
                              delete_label);
}

void set_arrow() {
    int tag;
    if (END_OF_COMMAND() || equals(c_token, "from") || equals(c_token, "to"))
        tag = assign_arrow_tag();
    else
        tag = read_tag();

    bool has_start = false, has_end = false;
    double sx = 0, sy = 0, sz = 0, ex = 0, ey = 0, ez = 0;
    if (!END_OF_COMMAND() && equals(c_token, "from")) {
        c_token++;
        read_coords(&sx, &sy, &sz, "start coordinates expected");
        has_start = true;
    }
    if (!END_OF_COMMAND() && equals(c_token, "to")) {
        c_token++;
        read_coords(&ex, &ey, &ez, "end coordinates expected");
        has_end = true;
    }
    // Unlike the end points, head has no flag and is stored every time, so changing an arrow
    // without "nohead" gives its head back.
    int head = 1;
    if (!END_OF_COMMAND()) {
        // This accepts the order "to ... from ...". A "from" already read in the usual place makes
        // it a duplicate.
        if (equals(c_token, "from")) {
            if (has_start) int_error("only one 'from' is allowed", c_token);
            c_token++;
            read_coords(&sx, &sy, &sz, "start coordinates expected");
            has_start = true;
        }
        // "nohead head" is accepted and the later word wins; "head nohead" leaves "nohead" unread
        // and fails below.
        if (!END_OF_COMMAND() && equals(c_token, "nohead")) {
            head = 0;
            c_token++;
        }
        if (!END_OF_COMMAND() && equals(c_token, "head")) {
            head = 1;
            c_token++;
        }
        if (!END_OF_COMMAND())
            int_error("extraneous or out-of-order arguments in set arrow", c_token);
    }

    std::unique_ptr<user_arrow> *slot = find_slot(first_arrow, tag);
    user_arrow *a = slot->get();
    if (!a || a->tag != tag) {
        std::unique_ptr<user_arrow> fresh(new_record<user_arrow>("arrow"));
        fresh->tag = tag;
        fresh->next = std::move(*slot);
        *slot = std::move(fresh);
        a = slot->get();
    }
    if (has_start) {
        a->sx = sx;
        a->sy = sy;
        a->sz = sz;
    }
    if (has_end) {
        a->ex = ex;
        a->ey = ey;
        a->ez = ez;
    }
    a->head = head;
}

void set_noarrow() {
    delete_tagged<user_arrow>(first_arrow, "extraneous arguments to set noarrow", "arrow not found",
                              delete_arrow);
}

void free_marklist(std::unique_ptr<tic_mark> &first) { first.reset(); }

void load_tics(tic_definition *def) {
    if (equals(c_token, "(")) {
        c_token++;
        load_tic_user(def);
    } else {
        load_tic_series(def);
    }
}

void load_tic_user(tic_definition *def) {
    if (END_OF_COMMAND()) int_error("expecting right parenthesis )", c_token);
    std::unique_ptr<tic_mark> list;  // released by itself on any failure
    // tail is the empty link at the end of the list, so marks are appended in the order typed and
    // never sorted.
    std::unique_ptr<tic_mark> *tail = &list;
    while (!END_OF_COMMAND()) {
        tic_mark *mark = new (std::nothrow) tic_mark;
        if (!mark) int_error("out of memory for tic mark", c_token);
        // The list owns the mark before its label and position are read, so a failing expression
        // cannot leave it without an owner.
        tail->reset(mark);
        tail = &mark->next;
        if (isstring(c_token)) {
            mark->label = token_unquoted(c_token).substr(0, TIC_LABEL_LIMIT);
            c_token++;
        }
        mark->position = real_expression();
        // A comma demands another mark: after "1," a closing parenthesis is handed to
        // real_expression, and an end of command leaves the loop for the error below.
        if (!equals(c_token, ",")) break;
        c_token++;
    }
    if (END_OF_COMMAND() || !equals(c_token, ")"))
        int_error("expecting right parenthesis )", c_token);
    c_token++;
    // The old marks go after the closing parenthesis is found, when nothing more can fail.
    free_marklist(def->first_mark);
    def->kind = TIC_USER;
    def->first_mark = std::move(list);
}

void load_tic_series(tic_definition *def) {
    double start = real_expression();
    if (!equals(c_token, ",")) int_error("expecting comma to separate start,incr", c_token);
    c_token++;
    int incr_token = c_token;
    double incr = real_expression();
    // Without an end the series runs up to SCALE_LIMIT. A start below that limit then needs a
    // positive increment, so a falling series has to name its end.
    double end = SCALE_LIMIT;
    if (!END_OF_COMMAND()) {
        if (!equals(c_token, ",")) int_error("expecting comma to separate incr,end", c_token);
        c_token++;
        end = real_expression();
    }
    if (!END_OF_COMMAND()) int_error("tic series is defined by start,increment[,end]", c_token);

    // Both sign tests are written negated so that zero and NaN fail too. When start equals end
    // neither test applies.
    if (start < end && !(incr > 0)) int_error("increment must be positive", incr_token);
    if (start > end) {
        if (!(incr < 0)) int_error("increment must be negative", incr_token);
        // Run upwards: the last tic at or below the old end becomes the start.
        double n = std::floor((end * 1.01 - start) / incr);
        // For 10,-3,0 n is floor(3.33) = 3, so start becomes 10 - 9 = 1, end becomes 10 and the
        // increment 3, giving 1, 4, 7, 10. The old start has to be kept because start is
        // overwritten before end needs it.
        double old_start = start;
        start = start + incr * n;
        end = old_start;
        incr = -incr;
    }
    // Tested after the reversal, so an overflow in that arithmetic is caught as well, and before
    // the old definition is touched. A NaN start or end fails both comparisons above and arrives
    // here.
    if (!std::isfinite(start) || !std::isfinite(incr) || !std::isfinite(end))
        int_error("tic series values must be finite", incr_token);
    free_marklist(def->first_mark);
    def->kind = TIC_SERIES;
    def->start = start;
    def->increment = incr;
    def->end = end;
}
