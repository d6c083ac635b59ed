#pragma once
// Relational schema of the model and its results: one recordset class per table of the data source
// "Ravozod". The analysis object carries one of each; the solver never opens them (every input comes
// from the input file and every result goes to text files), so no database client is involved: each
// class only declares its table, its columns with their kinds and its bound fields.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Kinds of column: 32-bit integer exchanged as a long, integer exchanged as a 16-bit short, double,
// variable-length text of at most kMaxTextColumn characters.
enum class ColumnKind { Long, Short, Double, Text };
constexpr int kMaxTextColumn = 255;

// Visitor of a recordset's bound fields in field-exchange order.
class CFieldExchange {
public:
    virtual ~CFieldExchange() = default;
    virtual void Long(const char* column, std::int32_t& field) = 0;
    virtual void Short(const char* column, std::int16_t& field) = 0;
    virtual void Double(const char* column, double& field) = 0;
    virtual void Text(const char* column, std::string& field, int maxLength) = 0;
};

struct ColumnInfo {
    std::string name;
    ColumnKind kind;
    bool operator==(const ColumnInfo&) const = default;
};

// Base of the table classes: connection, default SQL text and field exchange. Constructed closed;
// Close does nothing on a closed set.
class CRecordset {
public:
    static constexpr const char* kConnect = "ODBC;DSN=Ravozod";

    CRecordset() = default;
    CRecordset(const CRecordset&) = default;
    CRecordset& operator=(const CRecordset&) = default;
    virtual ~CRecordset() = default;

    std::string GetDefaultConnect() const { return kConnect; }
    virtual std::string GetDefaultSQL() const = 0;
    virtual void DoFieldExchange(CFieldExchange& fx) = 0;

    bool IsOpen() const { return false; }
    void Close() {}
    // Columns in field-exchange order.
    std::vector<ColumnInfo> Columns();

    int nFields = 0; // number of bound fields
};

class CControlSet : public CRecordset {
public:
    CControlSet() { nFields = 15; }
    std::string GetDefaultSQL() const override { return "[CONTROL]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t nodeNum = 0, deleNum = 0, columnNum = 0, girderNum = 0, materialNum = 0, sectionNum = 0;
    std::int32_t ldcaseNum = 0, massNum = 0, springNum = 0, sprMemberNum = 0, deleLoadNum = 0, nodeLoadNum = 0;
    std::int16_t dynaFg = 0;
    std::int32_t dynLdFg = 0, tfuncNum = 0;
};

class CNodeSet : public CRecordset {
public:
    CNodeSet() { nFields = 7; }
    std::string GetDefaultSQL() const override { return "[NODE]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0;
    double x = 0.0, y = 0.0, z = 0.0;
    std::int32_t releaseId = 0, dofId = 0, dspId = 0;
};

class CMaterialSet : public CRecordset {
public:
    CMaterialSet() { nFields = 7; }
    std::string GetDefaultSQL() const override { return "[MATERIAL]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0;
    std::string name;
    double mass = 0.0, weight = 0.0, e = 0.0, poisson = 0.0, thermal = 0.0;
};

class CSectionSet : public CRecordset {
public:
    CSectionSet() { nFields = 15; }
    std::string GetDefaultSQL() const override { return "[SECTION]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0;
    std::string name;
    std::int32_t type = 0;
    std::array<double, 6> d{}; // D1 .. D6
    double area = 0.0, asy = 0.0, asz = 0.0, ix = 0.0, iy = 0.0, iz = 0.0;
};

class C1DeleSet : public CRecordset {
public:
    C1DeleSet() { nFields = 9; }
    std::string GetDefaultSQL() const override { return "[1DELEMENT]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0;
    double localAng = 0.0;
    std::int32_t node1Id = 0, node2Id = 0, nodeAId = 0, nodeBId = 0, deleForceId = 0;
    std::int16_t beamColFg = 0;
    std::int32_t memberId = 0;
};

// Columns and girders share one layout.
class CFrameGroupSet : public CRecordset {
public:
    CFrameGroupSet() { nFields = 4; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0;
    std::string name;
    std::int32_t materialId = 0, sectionId = 0;
};
class CColumnSet : public CFrameGroupSet {
public:
    std::string GetDefaultSQL() const override { return "[COLUMN]"; }
};
class CGirderSet : public CFrameGroupSet {
public:
    std::string GetDefaultSQL() const override { return "[GIRDER]"; }
};

class CReleaseSet : public CRecordset {
public:
    CReleaseSet() { nFields = 7; }
    std::string GetDefaultSQL() const override { return "[RELEASE]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0;
    std::array<std::int16_t, 6> flag{}; // X, Y, Z, MX, MY, MZ
};

class CSpringSet : public CRecordset {
public:
    CSpringSet() { nFields = 8; }
    std::string GetDefaultSQL() const override { return "[SPRING]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0, nodeId = 0;
    std::array<double, 6> k{}; // SX, SY, SZ, SRX, SRY, SRZ
};

class CSpringMemSet : public CRecordset {
public:
    CSpringMemSet() { nFields = 9; }
    std::string GetDefaultSQL() const override { return "[SPRINGMEMBER]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0, node1Id = 0, node2Id = 0;
    std::array<double, 6> k{}; // SX, SY, SZ, SRX, SRY, SRZ
};

class CMassSet : public CRecordset {
public:
    CMassSet() { nFields = 8; }
    std::string GetDefaultSQL() const override { return "[MASS]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0, nodeId = 0;
    std::array<double, 6> m{}; // MX, MY, MZ, MRX, MRY, MRZ
};

class CNodeLoadSet : public CRecordset {
public:
    CNodeLoadSet() { nFields = 9; }
    std::string GetDefaultSQL() const override { return "[NODELOAD]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0, nodeId = 0, ldcaseId = 0;
    std::array<double, 6> f{}; // FX, FY, FZ, MX, MY, MZ
};

class C1DeleLoadSet : public CRecordset {
public:
    C1DeleLoadSet() { nFields = 15; }
    std::string GetDefaultSQL() const override { return "[1DELELOAD]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0, deleId = 0;
    std::array<double, 12> aml{}; // AML1 .. AML12
    std::int32_t ldcaseId = 0;
};

class CNodeDsp : public CRecordset {
public:
    CNodeDsp() { nFields = 9; }
    std::string GetDefaultSQL() const override { return "[NODEDSP]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0;
    std::array<double, 6> d{}; // TX, TY, TZ, RX, RY, RZ
    std::int32_t ldcaseId = 0, nodeId = 0;
};

class CThistSet : public CRecordset {
public:
    CThistSet() { nFields = 5; }
    std::string GetDefaultSQL() const override { return "[THIST]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0, nstep = 0;
    double dt = 0.0;
    std::int32_t nmode = 0;
    double damp = 0.0;
};

class CTfuncSet : public CRecordset {
public:
    CTfuncSet() { nFields = 4; }
    std::string GetDefaultSQL() const override { return "[TFUNC]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0;
    std::string name, fname;
    double dt = 0.0;
};

class CDynNodeLoadSet : public CRecordset {
public:
    CDynNodeLoadSet() { nFields = 13; }
    std::string GetDefaultSQL() const override { return "[DYNNODELOAD]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0, n1 = 0, n2 = 0, inc = 0;
    std::array<std::int16_t, 6> flag{}; // IFX, IFY, IFZ, IMX, IMY, IMZ
    double at = 0.0, sf = 0.0;
    std::int32_t tfId = 0;
};

class CGrndAccLoadSet : public CRecordset {
public:
    CGrndAccLoadSet() { nFields = 6; }
    std::string GetDefaultSQL() const override { return "[GRNDACCLOAD]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int32_t id = 0, dir = 0;
    double ang = 0.0, at = 0.0, sf = 0.0;
    std::int32_t tfId = 0;
};

class CSpecSet : public CRecordset {
public:
    CSpecSet() { nFields = 10; }
    std::string GetDefaultSQL() const override { return "[SPEC]"; }
    void DoFieldExchange(CFieldExchange& fx) override;
    std::int16_t id = 0, dtyp = 0, styp = 0;
    double damp = 0.0;
    std::int16_t spxId = 0;
    double sfx = 0.0;
    std::int16_t spyId = 0;
    double sfy = 0.0;
    std::int16_t spzId = 0;
    double sfz = 0.0;
};
