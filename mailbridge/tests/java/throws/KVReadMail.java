// A mailbox reading class whose every method throws.
public class KVReadMail {
    // The second object made is an observer without a Java object: its
    // GetErrorMsg returns the bridge's messages as they stand.
    private static int made;
    public KVReadMail() {
        if (made++ == 1)
            throw new IllegalStateException("observer");
    }
    private static RuntimeException fail(String what) { return new IllegalStateException(what); }
    public String ReadMail(String a, String b, String c, String d, String e, String f,
                           boolean g, boolean h, boolean i, boolean j) { throw fail("ReadMail"); }
    public int GetMailCount(String a, String b, String c, String d, boolean e) {
        throw fail("GetMailCount");
    }
    public String GetErrorMsg() { throw fail("GetErrorMsg"); }
    public String GetEmailFromAddress() { throw fail("GetEmailFromAddress"); }
    public String GetEmailFromLabel() { throw fail("GetEmailFromLabel"); }
    public String GetEmailReplyTo() { throw fail("GetEmailReplyTo"); }
    public String GetEmailSentDate() { throw fail("GetEmailSentDate"); }
    public String GetEmailSubject() { throw fail("GetEmailSubject"); }
    public String GetEmailBody() { throw fail("GetEmailBody"); }
    public String GetEmailAttachmentNames() { throw fail("GetEmailAttachmentNames"); }
    public String GetDebugMsg() { throw fail("GetDebugMsg"); }
}
