// The relational schema of the analysis object: each table's SQL name, its columns and kinds in
// exchange order, distinct zero-initialised fields, and the members in table order, never open.
#include "kelo/engine/Analysis.h"
#include "kelo/engine/Recordsets.h"

#include "tests/kelo/engine/dynamics_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <sstream>

namespace {

// "NAME:K" per column, K one of L I D T, joined with blanks (brackets dropped).
std::string Schema(CRecordset& r)
{
    std::string s;
    for (const ColumnInfo& c : r.Columns()) {
        // T is the fallback, so a kind other than the three tested here also shows as T.
        const char kind = c.kind == ColumnKind::Long     ? 'L'
                          : c.kind == ColumnKind::Short  ? 'I'
                          : c.kind == ColumnKind::Double ? 'D'
                                                         : 'T';
        if (!s.empty()) s += ' ';
        // Cuts the first and last character without looking at them, so the name must carry its
        // brackets: "[X]" of kind Double becomes "X:D".
        s += c.name.substr(1, c.name.size() - 2) + ':' + kind;
    }
    return s;
}

// Writes 1, 2, 3, ... into the fields in exchange order, then reads them back: every column is bound
// to a field of its own, and every field starts at zero or empty.
class Numbering final : public CFieldExchange {
public:
    // Selects the pass: true fills the fields, false collects them. A new object starts with the
    // filling pass.
    bool write = true;
    // Stays false once a field was found already set. A field bound to two columns also clears it,
    // because the second visit meets the number written by the first.
    bool startedZero = true;
    // Values in the order the second pass met them; with correct binding entry i holds i + 1.
    std::vector<long> seen;
    void Long(const char*, std::int32_t& f) override { Visit(f); }
    void Short(const char*, std::int16_t& f) override { Visit(f); }
    void Double(const char*, double& f) override { Visit(f); }
    void Text(const char*, std::string& f, int maxLength) override
    {
        EXPECT_EQ(maxLength, 255);
        if (write) {
            startedZero = startedZero && f.empty();
            // Text fields take the same running number as decimal digits, so one sequence covers
            // the columns of every kind.
            f = std::to_string(++n_);
        } else {
            // stol throws if the text does not begin with a number, so this pass relies on the
            // filling pass having run on the same recordset.
            seen.push_back(std::stol(f));
        }
    }
    // Only switches the pass. The counter, startedZero and seen are kept, so one object serves a
    // single fill and a single read back.
    void Rewind() { write = false; }

private:
    template <class T>
    void Visit(T& f)
    {
        if (write) {
            // The test for zero must come before the assignment below, which overwrites the
            // initial value.
            startedZero = startedZero && f == 0;
            // The numbers stay small (the longest tables here have 15 columns), so they fit a
            // 16-bit field and are exact in a double, and the cast back to long loses nothing.
            f = static_cast<T>(++n_);
        } else {
            seen.push_back(static_cast<long>(f));
        }
    }
    // Incremented before use, so the first column receives 1.
    long n_ = 0;
};

} // namespace

TEST(Recordsets, TablesColumnsAndBoundFields)
{
    // One row per table: the recordset, its expected SQL name and the expected result of Schema. A
    // change to a column's name, kind or position must be repeated in the string here.
    const struct {
        std::unique_ptr<CRecordset> set;
        const char* sql;
        const char* columns;
    } tables[] = {
        {std::make_unique<CControlSet>(), "[CONTROL]",
         "NODE_NUM:L 1DELE_NUM:L COLUMN_NUM:L GIRDER_NUM:L MATERIAL_NUM:L SECTION_NUM:L LDCASE_NUM:L MASS_NUM:L "
         "SPRING_NUM:L SPRMEMBER_NUM:L 1DLD_NUM:L NLD_NUM:L DYNA_FG:I DYNLD_FG:L TFUNC_NUM:L"},
        {std::make_unique<CNodeSet>(), "[NODE]", "ID:L X:D Y:D Z:D RELEASE_ID:L DOF_ID:L DSP_ID:L"},
        {std::make_unique<CMaterialSet>(), "[MATERIAL]", "ID:L NAME:T MASS:D WEIGHT:D E:D POISSON:D THERMAL:D"},
        {std::make_unique<CSectionSet>(), "[SECTION]",
         "ID:L NAME:T TYPE:L D1:D D2:D D3:D D4:D D5:D D6:D AREA:D ASY:D ASZ:D IX:D IY:D IZ:D"},
        {std::make_unique<C1DeleSet>(), "[1DELEMENT]",
         "ID:L LOCAL_ANG:D NODE1_ID:L NODE2_ID:L NODEA-ID:L NODEB-ID:L 1DELEFORCE_ID:L BEAMCOL_FG:I MEMBER_ID:L"},
        {std::make_unique<CColumnSet>(), "[COLUMN]", "ID:L NAME:T MATERIAL_ID:L SECTION_ID:L"},
        {std::make_unique<CGirderSet>(), "[GIRDER]", "ID:L NAME:T MATERIAL_ID:L SECTION_ID:L"},
        {std::make_unique<CReleaseSet>(), "[RELEASE]", "ID:L X:I Y:I Z:I MX:I MY:I MZ:I"},
        {std::make_unique<CSpringSet>(), "[SPRING]", "ID:L NODE_ID:L SX:D SY:D SZ:D SRX:D SRY:D SRZ:D"},
        {std::make_unique<CSpringMemSet>(), "[SPRINGMEMBER]",
         "ID:L NODE1_ID:L NODE2_ID:L SX:D SY:D SZ:D SRX:D SRY:D SRZ:D"},
        {std::make_unique<CMassSet>(), "[MASS]", "ID:L NODE_ID:L MX:D MY:D MZ:D MRX:D MRY:D MRZ:D"},
        {std::make_unique<CNodeLoadSet>(), "[NODELOAD]", "ID:L NODE_ID:L LDCASE_ID:L FX:D FY:D FZ:D MX:D MY:D MZ:D"},
        {std::make_unique<C1DeleLoadSet>(), "[1DELELOAD]",
         "ID:L 1DELEMENT_ID:L AML1:D AML2:D AML3:D AML4:D AML5:D AML6:D AML7:D AML8:D AML9:D AML10:D AML11:D "
         "AML12:D LDCASE_ID:L"},
        {std::make_unique<CNodeDsp>(), "[NODEDSP]", "ID:L TX:D TY:D TZ:D RX:D RY:D RZ:D LDCASE_ID:L NODE_ID:L"},
        {std::make_unique<CThistSet>(), "[THIST]", "ID:L NSTEP:L DT:D NMODE:L DAMP:D"},
        {std::make_unique<CTfuncSet>(), "[TFUNC]", "ID:L NAME:T FNAME:T DT:D"},
        {std::make_unique<CDynNodeLoadSet>(), "[DYNNODELOAD]",
         "ID:L N1:L N2:L INC:L IFX:I IFY:I IFZ:I IMX:I IMY:I IMZ:I AT:D SF:D TF_ID:L"},
        {std::make_unique<CGrndAccLoadSet>(), "[GRNDACCLOAD]", "ID:L DIR:L ANG:D AT:D SF:D TF_ID:L"},
        {std::make_unique<CSpecSet>(), "[SPEC]",
         "ID:I DTYP:I STYP:I DAMP:D SPX_ID:I SFX:D SPY_ID:I SFY:D SPZ_ID:I SFZ:D"},
    };
    for (const auto& t : tables) {
        CRecordset& r = *t.set;
        EXPECT_EQ(r.GetDefaultSQL(), t.sql);
        EXPECT_EQ(r.GetDefaultConnect(), "ODBC;DSN=Ravozod") << t.sql;
        EXPECT_EQ(Schema(r), t.columns) << t.sql;
        // The field count is kept apart from the column list, so the two have to be changed
        // together.
        EXPECT_EQ(r.nFields, static_cast<int>(r.Columns().size())) << t.sql;
        EXPECT_FALSE(r.IsOpen());

        // A fresh object for each table restarts the numbering at 1 and clears the flag.
        Numbering fx;
        r.DoFieldExchange(fx);
        EXPECT_TRUE(fx.startedZero) << t.sql;
        fx.Rewind();
        // Reads back in the same exchange order. If columns 2 and 5 shared a field, the later
        // write would win and column 2 would return 5 instead of 2.
        r.DoFieldExchange(fx);
        for (size_t i = 0; i < fx.seen.size(); ++i)
            EXPECT_EQ(fx.seen[i], static_cast<long>(i + 1)) << t.sql << " column " << i + 1;
    }
}

class RecordsetMembers : public DynamicsStage {};

TEST_F(RecordsetMembers, NineteenClosedMembersInTableOrder)
{
    // Pointers to the common base, in the expected order of declaration. The names in sql below
    // run parallel to it, so a new member needs an entry at the same place in both and a larger
    // loop bound.
    const CRecordset* order[] = {&a->controlSet,     &a->nodeSet,        &a->materialSet, &a->sectionSet,
                                 &a->deleSet,        &a->columnSet,      &a->girderSet,   &a->releaseSet,
                                 &a->springSet,      &a->springMemSet,   &a->massSet,     &a->nodeLoadSet,
                                 &a->deleLoadSet,    &a->nodeDsp,        &a->thistSet,    &a->tfuncSet,
                                 &a->dynNodeLoadSet, &a->grndAccLoadSet, &a->specSet};
    const char* sql[] = {"[CONTROL]", "[NODE]",        "[MATERIAL]",    "[SECTION]", "[1DELEMENT]",
                         "[COLUMN]",  "[GIRDER]",      "[RELEASE]",     "[SPRING]",  "[SPRINGMEMBER]",
                         "[MASS]",    "[NODELOAD]",    "[1DELELOAD]",   "[NODEDSP]", "[THIST]",
                         "[TFUNC]",   "[DYNNODELOAD]", "[GRNDACCLOAD]", "[SPEC]"};
    for (size_t i = 0; i < 19; ++i) {
        EXPECT_EQ(order[i]->GetDefaultSQL(), sql[i]);
        EXPECT_FALSE(order[i]->IsOpen());
        // The first member has no predecessor to compare with; its lower neighbour is checked
        // after the loop.
        if (i > 0) {
            // Members of one object declared later under the same access lie at higher addresses,
            // so comparing neighbours proves the whole order. The casts to void pointers let
            // members of different types be compared as bare addresses.
            EXPECT_LT(static_cast<const void*>(order[i - 1]), static_cast<const void*>(order[i])) << sql[i];
        }
    }
    // Declared after the unit strings, before the model arrays.
    EXPECT_LT(static_cast<const void*>(&a->forceUnit), static_cast<const void*>(&a->controlSet));
    // Together with the loop and the check above, this places the whole run of recordsets between
    // the two neighbours.
    EXPECT_LT(static_cast<const void*>(&a->specSet), static_cast<const void*>(&a->nodes));
}
