// Access rights: permission bits and POSIX access control lists written as extended attributes.
// The descriptor language has no meaning here: a descriptor is the bits and the inheritance that
// stand for it.
#include <cstdlib>
#include <cstring>
#include <sys/xattr.h>

#include "os_plat.h"
#include "os_posix.h"

namespace
{

// The kernel's extended-attribute form of an access control list: a little-endian header with
// the version, then one entry per tag in ascending tag order.
constexpr uint32_t c_u32AclVersion = 2;
constexpr uint16_t c_u16AclUserObj = 0x01;
constexpr uint16_t c_u16AclGroupObj = 0x04;
constexpr uint16_t c_u16AclOther = 0x20;
constexpr uint32_t c_u32AclUndefinedId = 0xFFFFFFFFu;
constexpr size_t c_sizeAclEntries = 3;
constexpr size_t c_sizeAclEntry = 8;
constexpr size_t c_sizeAcl = 4 + c_sizeAclEntries * c_sizeAclEntry;

void OsPosixAclPut16(unsigned char* a_pby, uint16_t a_u16)
{
    a_pby[0] = static_cast<unsigned char>(a_u16);
    a_pby[1] = static_cast<unsigned char>(a_u16 >> 8);
}

void OsPosixAclPut32(unsigned char* a_pby, uint32_t a_u32)
{
    OsPosixAclPut16(a_pby, static_cast<uint16_t>(a_u32));
    OsPosixAclPut16(a_pby + 2, static_cast<uint16_t>(a_u32 >> 16));
}

// The minimal list of owner, owning group and others, each with its three bits of the mode, so
// the list grants exactly what the mode says; with no named entry it needs no mask.
void OsPosixAclBuild(uint32_t a_u32Mode, unsigned char (&a_abyAcl)[c_sizeAcl])
{
    const struct
    {
        uint16_t u16Tag;
        uint32_t u32Perm;
    } c_aentry[c_sizeAclEntries] = {{c_u16AclUserObj, (a_u32Mode >> 6) & 7},
                                    {c_u16AclGroupObj, (a_u32Mode >> 3) & 7},
                                    {c_u16AclOther, a_u32Mode & 7}};
    OsPosixAclPut32(a_abyAcl, c_u32AclVersion);
    unsigned char* pby = a_abyAcl + 4;
    for (const auto& entry : c_aentry)
    {
        OsPosixAclPut16(pby, entry.u16Tag);
        OsPosixAclPut16(pby + 2, static_cast<uint16_t>(entry.u32Perm));
        OsPosixAclPut32(pby + 4, c_u32AclUndefinedId);
        pby += c_sizeAclEntry;
    }
}

} // namespace

struct OsPlatSecurity
{
    uint32_t u32Mode;
    bool bInherit;
};

OsPlatSecurity* OsPlatSecurityCreate(const char* a_szText, uint32_t a_u32Mode, bool a_bInherit)
{
    (void)a_szText;
    auto* psecurity =
        static_cast<OsPlatSecurity*>(g_osposixsys.pfnCalloc(1, sizeof(OsPlatSecurity)));
    if (psecurity == nullptr)
    {
        OsPosixResult(false);
        return nullptr;
    }
    psecurity->u32Mode = a_u32Mode;
    psecurity->bInherit = a_bInherit;
    OsPlatSetLastError(0);
    return psecurity;
}

void OsPlatSecurityFree(OsPlatSecurity* a_psecurity)
{
    std::free(a_psecurity);
}

bool OsPlatSecurityApply(const char* a_szPath, const OsPlatSecurity* a_psecurity)
{
    if (a_psecurity == nullptr)
    {
        OsPlatSetLastError(EINVAL);
        return false;
    }
    // The rights are for directories: O_DIRECTORY refuses a file (whatever other names it has),
    // O_NOFOLLOW a link as the last component.
    const OsPosixAt at(OS_PLATDIR_CURRENT, a_szPath);
    const int fd = at.Ok() ? OsPosixRetry(
                                 [&]
                                 {
                                     return g_osposixsys.pfnOpenat(
                                         at.Fd(), at.Name(),
                                         O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_NOCTTY, 0);
                                 })
                           : -1;
    if (fd < 0)
    {
        return OsPosixResult(false);
    }
    unsigned char abyAcl[c_sizeAcl];
    OsPosixAclBuild(a_psecurity->u32Mode, abyAcl);
    // The mode first: a file system without lists keeps at least the permission bits.
    bool bOk =
        g_osposixsys.pfnFchmod(fd, static_cast<mode_t>(a_psecurity->u32Mode & 07777)) == 0 &&
        g_osposixsys.pfnFsetxattr(fd, "system.posix_acl_access", abyAcl, sizeof(abyAcl), 0) == 0;
    if (bOk && a_psecurity->bInherit)
    {
        bOk = g_osposixsys.pfnFsetxattr(fd, "system.posix_acl_default", abyAcl, sizeof(abyAcl),
                                        0) == 0;
    }
    if (!bOk)
    {
        OsPosixCloseKeepError(fd);
        return OsPosixResult(false);
    }
    return OsPosixResult(g_osposixsys.pfnClose(fd) == 0);
}
