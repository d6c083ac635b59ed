// Field exchange of the recordset classes: the columns of each table in their exchange order.
#include "kelo/engine/Recordsets.h"

namespace {

// Records each column's name and kind in call order and leaves the bound fields untouched, so a
// schema can be listed without any data.
class ColumnCollector final : public CFieldExchange {
public:
    void Long(const char* column, std::int32_t&) override { columns.push_back({column, ColumnKind::Long}); }
    void Short(const char* column, std::int16_t&) override { columns.push_back({column, ColumnKind::Short}); }
    void Double(const char* column, double&) override { columns.push_back({column, ColumnKind::Double}); }
    // The maximum length is dropped, as ColumnInfo has no place for it.
    void Text(const char* column, std::string&, int) override { columns.push_back({column, ColumnKind::Text}); }
    std::vector<ColumnInfo> columns;
};

// N is deduced from both arrays, so a name list and a field array of different lengths do not
// compile. A list declared with a fixed size but given too few names would still compile and pass
// null names.
template <size_t N>
void Doubles(CFieldExchange& fx, const char* const (&names)[N], std::array<double, N>& fields)
{
    for (size_t i = 0; i < N; ++i) fx.Double(names[i], fields[i]);
}

// The 16-bit counterpart of Doubles, for arrays of flags.
template <size_t N>
void Shorts(CFieldExchange& fx, const char* const (&names)[N], std::array<std::int16_t, N>& fields)
{
    for (size_t i = 0; i < N; ++i) fx.Short(names[i], fields[i]);
}

// Shared by CSpringSet and CSpringMemSet: a change here alters both tables.
const char* const kSpringColumns[6] = {"[SX]", "[SY]", "[SZ]", "[SRX]", "[SRY]", "[SRZ]"};

} // namespace

// The virtual DoFieldExchange picks the table, so the list follows the derived class's calls. It
// cannot be const, because the exchange takes the fields by non-const reference. nFields is not
// consulted; a column added to an exchange needs its class's nFields raised as well.
std::vector<ColumnInfo> CRecordset::Columns()
{
    ColumnCollector c;
    DoFieldExchange(c);
    return c.columns;
}

void CControlSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[NODE_NUM]", nodeNum);
    fx.Long("[1DELE_NUM]", deleNum);
    fx.Long("[COLUMN_NUM]", columnNum);
    fx.Long("[GIRDER_NUM]", girderNum);
    fx.Long("[MATERIAL_NUM]", materialNum);
    fx.Long("[SECTION_NUM]", sectionNum);
    fx.Long("[LDCASE_NUM]", ldcaseNum);
    fx.Long("[MASS_NUM]", massNum);
    fx.Long("[SPRING_NUM]", springNum);
    fx.Long("[SPRMEMBER_NUM]", sprMemberNum);
    fx.Long("[1DLD_NUM]", deleLoadNum);
    fx.Long("[NLD_NUM]", nodeLoadNum);
    // The only 16-bit column of this table; DYNLD_FG below is a long. The method called must match
    // the field's type, since a reference to one integer width does not bind to the other.
    fx.Short("[DYNA_FG]", dynaFg);
    fx.Long("[DYNLD_FG]", dynLdFg);
    fx.Long("[TFUNC_NUM]", tfuncNum);
}

void CNodeSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[ID]", id);
    fx.Double("[X]", x);
    fx.Double("[Y]", y);
    fx.Double("[Z]", z);
    fx.Long("[RELEASE_ID]", releaseId);
    fx.Long("[DOF_ID]", dofId);
    fx.Long("[DSP_ID]", dspId);
}

void CMaterialSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[ID]", id);
    fx.Text("[NAME]", name, kMaxTextColumn);
    fx.Double("[MASS]", mass);
    fx.Double("[WEIGHT]", weight);
    fx.Double("[E]", e);
    fx.Double("[POISSON]", poisson);
    fx.Double("[THERMAL]", thermal);
}

// The six dimensions expand in place between TYPE and AREA: 3 + 6 + 6 gives the 15 columns of
// nFields.
void CSectionSet::DoFieldExchange(CFieldExchange& fx)
{
    static const char* const dims[6] = {"[D1]", "[D2]", "[D3]", "[D4]", "[D5]", "[D6]"};
    fx.Long("[ID]", id);
    fx.Text("[NAME]", name, kMaxTextColumn);
    fx.Long("[TYPE]", type);
    Doubles(fx, dims, d);
    fx.Double("[AREA]", area);
    fx.Double("[ASY]", asy);
    fx.Double("[ASZ]", asz);
    fx.Double("[IX]", ix);
    fx.Double("[IY]", iy);
    fx.Double("[IZ]", iz);
}

void C1DeleSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[ID]", id);
    fx.Double("[LOCAL_ANG]", localAng);
    fx.Long("[NODE1_ID]", node1Id);
    fx.Long("[NODE2_ID]", node2Id);
    // This name and the next have a hyphen where the other columns have an underscore. Columns
    // reports the strings exactly as written.
    fx.Long("[NODEA-ID]", nodeAId);
    fx.Long("[NODEB-ID]", nodeBId);
    fx.Long("[1DELEFORCE_ID]", deleForceId);
    fx.Short("[BEAMCOL_FG]", beamColFg);
    fx.Long("[MEMBER_ID]", memberId);
}

// Serves both CColumnSet and CGirderSet, which differ only in the table name they return.
void CFrameGroupSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[ID]", id);
    fx.Text("[NAME]", name, kMaxTextColumn);
    fx.Long("[MATERIAL_ID]", materialId);
    fx.Long("[SECTION_ID]", sectionId);
}

// Names pair with flags by position: [MX] goes with flag[3].
void CReleaseSet::DoFieldExchange(CFieldExchange& fx)
{
    static const char* const names[6] = {"[X]", "[Y]", "[Z]", "[MX]", "[MY]", "[MZ]"};
    fx.Long("[ID]", id);
    Shorts(fx, names, flag);
}

void CSpringSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[ID]", id);
    fx.Long("[NODE_ID]", nodeId);
    Doubles(fx, kSpringColumns, k);
}

void CSpringMemSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[ID]", id);
    fx.Long("[NODE1_ID]", node1Id);
    fx.Long("[NODE2_ID]", node2Id);
    Doubles(fx, kSpringColumns, k);
}

// Here [MX] is the first value, m[0]; in CNodeLoadSet and CReleaseSet the same name belongs to
// index 3.
void CMassSet::DoFieldExchange(CFieldExchange& fx)
{
    static const char* const names[6] = {"[MX]", "[MY]", "[MZ]", "[MRX]", "[MRY]", "[MRZ]"};
    fx.Long("[ID]", id);
    fx.Long("[NODE_ID]", nodeId);
    Doubles(fx, names, m);
}

void CNodeLoadSet::DoFieldExchange(CFieldExchange& fx)
{
    static const char* const names[6] = {"[FX]", "[FY]", "[FZ]", "[MX]", "[MY]", "[MZ]"};
    fx.Long("[ID]", id);
    fx.Long("[NODE_ID]", nodeId);
    fx.Long("[LDCASE_ID]", ldcaseId);
    Doubles(fx, names, f);
}

// The load case comes after the twelve values, so LDCASE_ID is column 15 and AML1, held in aml[0],
// is column 3.
void C1DeleLoadSet::DoFieldExchange(CFieldExchange& fx)
{
    static const char* const names[12] = {"[AML1]", "[AML2]", "[AML3]", "[AML4]",  "[AML5]",  "[AML6]",
                                          "[AML7]", "[AML8]", "[AML9]", "[AML10]", "[AML11]", "[AML12]"};
    fx.Long("[ID]", id);
    fx.Long("[1DELEMENT_ID]", deleId);
    Doubles(fx, names, aml);
    fx.Long("[LDCASE_ID]", ldcaseId);
}

// The load case and node IDs follow the six values, whereas CNodeLoadSet puts them before, so the
// two layouts are not interchangeable.
void CNodeDsp::DoFieldExchange(CFieldExchange& fx)
{
    static const char* const names[6] = {"[TX]", "[TY]", "[TZ]", "[RX]", "[RY]", "[RZ]"};
    fx.Long("[ID]", id);
    Doubles(fx, names, d);
    fx.Long("[LDCASE_ID]", ldcaseId);
    fx.Long("[NODE_ID]", nodeId);
}

void CThistSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[ID]", id);
    fx.Long("[NSTEP]", nstep);
    fx.Double("[DT]", dt);
    fx.Long("[NMODE]", nmode);
    fx.Double("[DAMP]", damp);
}

void CTfuncSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[ID]", id);
    fx.Text("[NAME]", name, kMaxTextColumn);
    fx.Text("[FNAME]", fname, kMaxTextColumn);
    fx.Double("[DT]", dt);
}

// Four longs, six 16-bit flags and three closing columns make the 13 of nFields. The flags go
// through Shorts, unlike the double arrays of the other load tables.
void CDynNodeLoadSet::DoFieldExchange(CFieldExchange& fx)
{
    static const char* const names[6] = {"[IFX]", "[IFY]", "[IFZ]", "[IMX]", "[IMY]", "[IMZ]"};
    fx.Long("[ID]", id);
    fx.Long("[N1]", n1);
    fx.Long("[N2]", n2);
    fx.Long("[INC]", inc);
    Shorts(fx, names, flag);
    fx.Double("[AT]", at);
    fx.Double("[SF]", sf);
    fx.Long("[TF_ID]", tfId);
}

void CGrndAccLoadSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Long("[ID]", id);
    fx.Long("[DIR]", dir);
    fx.Double("[ANG]", ang);
    fx.Double("[AT]", at);
    fx.Double("[SF]", sf);
    fx.Long("[TF_ID]", tfId);
}

// The ID is 16-bit here, while the other tables exchange theirs as a long, so it cannot exceed
// 32767. Each direction's ID is followed directly by its SF value, X then Y then Z.
void CSpecSet::DoFieldExchange(CFieldExchange& fx)
{
    fx.Short("[ID]", id);
    fx.Short("[DTYP]", dtyp);
    fx.Short("[STYP]", styp);
    fx.Double("[DAMP]", damp);
    fx.Short("[SPX_ID]", spxId);
    fx.Double("[SFX]", sfx);
    fx.Short("[SPY_ID]", spyId);
    fx.Double("[SFY]", sfy);
    fx.Short("[SPZ_ID]", spzId);
    fx.Double("[SFZ]", sfz);
}
